// Rewriting an old additive operation for a current add-in: the table from old type texts to kinds, the
// names each kind gives the operation, and the conversion of the host's current operation record.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

// The kind byte of an operation record: which current add-in and entries serve it.
enum class NewOpKind : std::uint8_t {
    LaserPlanarSlice = 1,
    LaserOutline = 2,
    LaserUniRotary = 3,
    LaserSurfaceOutline = 4,
    QubaPlanarSlice = 5,
    QubaOutline = 6,
    QubaSurfaceOutline = 7,
    WaPlanarSlice = 8,
    WaOutline = 9,
    Unchanged = 10, // converted already: nothing is written
    WaSurfaceOutline = 11,
};

struct LegacyOpType {
    std::u16string_view typeText;
    NewOpKind kind;
};

// Matched by exact, case-sensitive equality of the whole type text.
inline constexpr std::array<LegacyOpType, 14> LegacyOpTypeMap{{
    {u"Cladding planar slice additive travel path", NewOpKind::LaserPlanarSlice},
    {u"Cladding outline additive travel path", NewOpKind::LaserOutline},
    {u"Cladding planar seeded additive travel path", NewOpKind::LaserOutline},
    {u"Cladding rotary additive travel path", NewOpKind::LaserUniRotary},
    {u"Cladding turning additive travel path", NewOpKind::LaserUniRotary},
    {u"Surface outline additive travel path", NewOpKind::LaserSurfaceOutline},
    {u"Brackwell planar slice additive travel path", NewOpKind::QubaPlanarSlice},
    {u"Brackwell planar seeded additive travel path", NewOpKind::QubaOutline},
    {u"QUBA planar slice additive travel path", NewOpKind::QubaPlanarSlice},
    {u"QUBA outline additive travel path", NewOpKind::QubaOutline},
    {u"QUBA surface outline additive travel path", NewOpKind::QubaSurfaceOutline},
    {u"ZeraVar planar slice additive travel path", NewOpKind::WaPlanarSlice},
    {u"ZeraVar outline additive travel path", NewOpKind::WaOutline},
    {u"ZeraVar surface outline additive travel path", NewOpKind::WaSurfaceOutline},
}};

struct NewOpNames {
    std::u16string_view addin;
    std::u16string_view parameterEntry;
    std::u16string_view geometryEntry;
    std::u16string_view regenerationEntry;
};

// The names that a kind writes into the operation record; none for Unchanged and for a kind code that is
// not convertible (0, and 12 to 255).
std::optional<NewOpNames> NamesOfKind(std::uint8_t kind);

// Looks the type text of cur_op up in LegacyOpTypeMap, stores a found kind in its kind byte and writes the
// names of the kind byte into the record. True when cur_op now names a current add-in (kind 10 included).
bool ConvertLegacyOp();

// Names are written into the record's fixed-width wide fields, each cut to its capacity and terminated,
// and the rest of the field zeroed, so that no part of an old, longer name stays behind the new one.
#include "LegacyOpConversion.h"

#include "host/HostCore.h"

#include <algorithm>

namespace {

// At most N - 1 units are copied over the zeros, so the last unit stays a terminator. A field of 4
// would hold u"SarnWA" as "Sar" and a zero.
template <std::size_t N> void WriteName(char16_t (&field)[N], std::u16string_view name) {
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy_n(name.begin(), std::min(name.size(), N - 1), field);
}

// The type text ends at its terminator or at the end of its field, whichever comes first.
template <std::size_t N> std::u16string_view TextOf(const char16_t (&field)[N]) {
    // Without a terminator, end is the end of the field and the view has all N units. The view
    // points into the record and copies nothing.
    const auto* end = std::find(std::begin(field), std::end(field), u'\0');
    return {field, static_cast<std::size_t>(end - field)};
}

struct KindNames {
    NewOpKind kind;
    NewOpNames names;
};

// The four names are positional in the order of NewOpNames: geometry before regeneration. Two
// swapped names would still compile. Unchanged has no row.
constexpr std::array<KindNames, 10> kNamesOfKind{{
    {NewOpKind::LaserPlanarSlice,
     {u"SarnLaser", u"LaserPrmMgrPSlice", u"LaserPSliceGeom", u"LaserPSliceRegen"}},
    {NewOpKind::LaserOutline,
     {u"SarnLaser", u"LaserPrmMgrOutline", u"LaserOutlineGeom", u"LaserOutlineRegen"}},
    {NewOpKind::LaserUniRotary,
     {u"SarnLaser", u"LaserPrmMgrUniRot", u"LaserUniRotGeom", u"LaserUniRotRegen"}},
    {NewOpKind::LaserSurfaceOutline,
     {u"SarnLaser", u"LaserPrmMgrSurfOut", u"LaserSurfOutGeom", u"LaserSurfOutRegen"}},
    {NewOpKind::QubaPlanarSlice, {u"SarnQUBA", u"QUBAPrmMgrPSlice", u"QUBAPSliceGeom", u"QUBAPSliceRegen"}},
    {NewOpKind::QubaOutline, {u"SarnQUBA", u"QUBAPrmMgrOutline", u"QUBAOutlineGeom", u"QUBAOutlineRegen"}},
    {NewOpKind::QubaSurfaceOutline,
     {u"SarnQUBA", u"QUBAPrmMgrSurfOut", u"QUBASurfOutGeom", u"QUBASurfOutRegen"}},
    {NewOpKind::WaPlanarSlice, {u"SarnWA", u"WAPrmMgrPSlice", u"WAPSliceGeom", u"WAPSliceRegen"}},
    {NewOpKind::WaOutline, {u"SarnWA", u"WAPrmMgrOutline", u"WAOutlineGeom", u"WAOutlineRegen"}},
    {NewOpKind::WaSurfaceOutline, {u"SarnWA", u"WAPrmMgrSurfOut", u"WASurfOutGeom", u"WASurfOutRegen"}},
}};

} // namespace

// Rows are compared as plain bytes, so a code without an enumerator, such as 0 or 200, simply
// matches none.
std::optional<NewOpNames> NamesOfKind(std::uint8_t kind) {
    const auto row = std::find_if(kNamesOfKind.begin(), kNamesOfKind.end(), [kind](const KindNames& k) {
        return static_cast<std::uint8_t>(k.kind) == kind;
    });
    if (row == kNamesOfKind.end())
        return std::nullopt;
    return row->names;
}

// A matching type text overrides the kind byte: "QUBA outline additive travel path" with kind 9
// becomes kind 6. The type text itself is not written, so a repeated call gives the same names.
bool ConvertLegacyOp() {
    const std::u16string_view typeText = TextOf(cur_op.type_text);
    const auto row = std::find_if(LegacyOpTypeMap.begin(), LegacyOpTypeMap.end(),
                                  [typeText](const LegacyOpType& type) { return type.typeText == typeText; });
    if (row != LegacyOpTypeMap.end())
        cur_op.kind = static_cast<std::uint8_t>(row->kind);

    // Tested before the lookup, because kind 10 has no row in kNamesOfKind and would otherwise
    // count as a failure.
    if (cur_op.kind == static_cast<std::uint8_t>(NewOpKind::Unchanged))
        return true;
    const std::optional<NewOpNames> names = NamesOfKind(cur_op.kind);
    // Each kind in LegacyOpTypeMap has a row of names, so this is reached only when no text
    // matched, and the record is still untouched.
    if (!names)
        return false;
    WriteName(cur_op.addin_name, names->addin);
    WriteName(cur_op.prm_entry, names->parameterEntry);
    WriteName(cur_op.regen_entry, names->regenerationEntry);
    WriteName(cur_op.geom_entry, names->geometryEntry);
    return true;
}

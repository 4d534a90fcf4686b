// The in-memory form that entities and profiles share with the Pelo library and outside add-ins: the
// order of the virtual slots and the byte offsets of the fields. sizeof alone would not notice two fields
// of one type changing places.
#include "profile/ArcEnt.h"
#include "profile/EllipseEnt.h"
#include "profile/LineEnt.h"
#include "profile/Profile.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the function's byte offset in the
// table, and the destructor fills the first two entries (complete and deleting).
template <class Member> std::ptrdiff_t TableEntry(Member member) {
    // A member function pointer is two words under this ABI: the encoded slot, then an adjustment
    // to the object pointer. Only the first is used, but both are declared so that the copy below
    // fills the struct exactly.
    struct {
        std::ptrdiff_t ptr;
        std::ptrdiff_t adj;
    } raw;
    // Stops the build where member pointers have another size, because the copy would then read or
    // leave bytes that belong to neither word.
    static_assert(sizeof(member) == sizeof(raw));
    std::memcpy(&raw, &member, sizeof raw);
    // With 8-byte pointers, the function in the third table entry sits at byte 16 and is encoded
    // as 17, so (17 - 1) / 8 gives 2. A function that is no longer virtual holds its code address
    // instead, which gives a number far from the expected one.
    return (raw.ptr - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// Takes each function's table entry from its member pointer and compares it with its place in the
// list, so neither an object nor a call is needed.
TEST(SharedLayout, VirtualSlotsKeepTheirOrder) {
#if !defined(__GNUC__) || defined(_WIN32)
    // The skip leaves the test at once. Windows is excluded even for compilers that define
    // __GNUC__.
    GTEST_SKIP() << "reads the Itanium encoding of member function pointers";
#else
    // The order of this list is the expected layout. New virtual functions of a derived class
    // follow those of its base, so ArcEnt's three come after the 34 reached through ProfileEnt.
    // Inserting a function in the middle moves the ones behind it and fails from that point on.
    const std::ptrdiff_t entries[] = {
        TableEntry(&ProfileEnt::EntType),       TableEntry(&ProfileEnt::Scale),
        TableEntry(&ProfileEnt::Translate),     TableEntry(&ProfileEnt::Rotate),
        TableEntry(&ProfileEnt::Round),         TableEntry(&ProfileEnt::operator==),
        TableEntry(&ProfileEnt::operator!=),    TableEntry(&ProfileEnt::Clone),
        TableEntry(&ProfileEnt::ToString),      TableEntry(&ProfileEnt::CopyFrom),
        TableEntry(&ProfileEnt::StartPt),       TableEntry(&ProfileEnt::EndPt),
        TableEntry(&ProfileEnt::SetStartPt),    TableEntry(&ProfileEnt::SetEndPt),
        TableEntry(&ProfileEnt::MinX),          TableEntry(&ProfileEnt::MinY),
        TableEntry(&ProfileEnt::MinZ),          TableEntry(&ProfileEnt::MaxX),
        TableEntry(&ProfileEnt::MaxY),          TableEntry(&ProfileEnt::MaxZ),
        TableEntry(&ProfileEnt::MinPt),         TableEntry(&ProfileEnt::MaxPt),
        TableEntry(&ProfileEnt::SetZ),          TableEntry(&ProfileEnt::LengthSquared),
        TableEntry(&ProfileEnt::Length),        TableEntry(&ProfileEnt::StartDir),
        TableEntry(&ProfileEnt::EndDir),        TableEntry(&ProfileEnt::CalcPoint),
        TableEntry(&ProfileEnt::CalcParameter), TableEntry(&ProfileEnt::CalcClosestPoint),
        TableEntry(&ProfileEnt::CalcDistance),  TableEntry(&ProfileEnt::IsDegenerate),
        TableEntry(&ProfileEnt::Reverse),       TableEntry(&ProfileEnt::Split),
        TableEntry(&ArcEnt::SetMinXEndPt),      TableEntry(&ArcEnt::SetMaxXEndPt),
        TableEntry(&ArcEnt::ToLineEnts),
    };
    // 34 shared entries plus 3 for arcs. An entry dropped from the list by mistake is reported
    // here, before it shows up as a row of shifted slots.
    ASSERT_EQ(std::size(entries), 37u);
    // Slots count from 1 here: EntType is slot 1 and must be table entry 2, and ToLineEnts is slot
    // 37 and must be entry 38.
    for (std::size_t slot = 1; slot <= std::size(entries); ++slot) {
        // Slot 0, the destructor, takes table entries 0 and 1.
        EXPECT_EQ(entries[slot - 1], static_cast<std::ptrdiff_t>(slot + 1)) << "slot " << slot;
    }
#endif
}

// Measures on a real object, since offsetof is only conditionally supported for classes with
// virtual functions. The field must belong to the very object passed, otherwise the difference
// means nothing.
template <class Object, class Field> std::ptrdiff_t ByteOffset(const Object& object, const Field& field) {
    return reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&object);
}

// The name serves only the failure message; the two offsets are in bytes.
struct OffsetCase {
    const char* field;
    std::ptrdiff_t actual;
    std::ptrdiff_t expected;
};

// The expected numbers are written out, not computed, so that a change in a header cannot move
// both sides together. They assume 8-byte pointers: in LineEnt the start point begins at 16 and
// its three doubles put the end point at 40. Swapping two angles of an arc would leave its size
// alone but exchange 48 and 56.
TEST(SharedLayout, FieldsKeepTheirOrderAndWidths) {
    // Default objects are enough, because only the addresses of their fields are used.
    const LineEnt line;
    const ArcEnt arc;
    const EllipseEnt ellipse;
    const Profile profile;
    // After the table pointer: level and colour (int32 each), then each class's fields in order.
    const OffsetCase cases[] = {
        {"m_level", ByteOffset(line, line.m_level), 8},
        {"m_color", ByteOffset(line, line.m_color), 12},
        {"LineEnt::m_startPt", ByteOffset(line, line.m_startPt), 16},
        {"LineEnt::m_endPt", ByteOffset(line, line.m_endPt), 40},
        {"ArcEnt::m_center", ByteOffset(arc, arc.m_center), 16},
        {"ArcEnt::m_radius", ByteOffset(arc, arc.m_radius), 40},
        {"ArcEnt::m_startAngle", ByteOffset(arc, arc.m_startAngle), 48},
        {"ArcEnt::m_sweepAngle", ByteOffset(arc, arc.m_sweepAngle), 56},
        {"ArcEnt::m_startPtCache", ByteOffset(arc, arc.m_startPtCache), 64},
        {"ArcEnt::m_endPtCache", ByteOffset(arc, arc.m_endPtCache), 88},
        {"ArcEnt::m_startPtValid", ByteOffset(arc, arc.m_startPtValid), 112},
        {"ArcEnt::m_endPtValid", ByteOffset(arc, arc.m_endPtValid), 113},
        {"EllipseEnt::m_center", ByteOffset(ellipse, ellipse.m_center), 16},
        {"EllipseEnt::m_majorRadius", ByteOffset(ellipse, ellipse.m_majorRadius), 40},
        {"EllipseEnt::m_minorRadius", ByteOffset(ellipse, ellipse.m_minorRadius), 48},
        {"EllipseEnt::m_angle", ByteOffset(ellipse, ellipse.m_angle), 56},
        {"EllipseEnt::m_startAngle", ByteOffset(ellipse, ellipse.m_startAngle), 64},
        {"EllipseEnt::m_sweepAngle", ByteOffset(ellipse, ellipse.m_sweepAngle), 72},
        {"EllipseEnt::m_startPtCache", ByteOffset(ellipse, ellipse.m_startPtCache), 80},
        {"EllipseEnt::m_endPtCache", ByteOffset(ellipse, ellipse.m_endPtCache), 104},
        {"EllipseEnt::m_startPtValid", ByteOffset(ellipse, ellipse.m_startPtValid), 128},
        {"EllipseEnt::m_endPtValid", ByteOffset(ellipse, ellipse.m_endPtValid), 129},
        {"Profile::m_entities", ByteOffset(profile, profile.m_entities), 8},
        {"Profile::m_header1", ByteOffset(profile, profile.m_header1), 32},
        {"Profile::m_header2", ByteOffset(profile, profile.m_header2), 36},
        {"Profile::m_header3", ByteOffset(profile, profile.m_header3), 40},
        {"Profile::m_header4", ByteOffset(profile, profile.m_header4), 44},
        {"Profile::m_matrix", ByteOffset(profile, profile.m_matrix), 48},
        {"Profile::m_origin", ByteOffset(profile, profile.m_origin), 120},
        {"Profile::m_minLength", ByteOffset(profile, profile.m_minLength), 144},
        {"Profile::m_records", ByteOffset(profile, profile.m_records), 152},
        {"Profile::m_cachedFlag1", ByteOffset(profile, profile.m_cachedFlag1), 176},
        {"Profile::m_cachedFlag2", ByteOffset(profile, profile.m_cachedFlag2), 178},
        {"Profile::m_maxGapClosed", ByteOffset(profile, profile.m_maxGapClosed), 184},
        {"Profile::m_maxGapOpen", ByteOffset(profile, profile.m_maxGapOpen), 200},
        {"Profile::m_cachedValue1", ByteOffset(profile, profile.m_cachedValue1), 216},
        {"Profile::m_cachedValue2", ByteOffset(profile, profile.m_cachedValue2), 232},
        {"Profile::m_cachedValue3", ByteOffset(profile, profile.m_cachedValue3), 248},
        {"Profile::m_cachedLine", ByteOffset(profile, profile.m_cachedLine), 256},
        {"Profile::m_cachedPoint1", ByteOffset(profile, profile.m_cachedPoint1), 328},
        {"Profile::m_cachedPoint2", ByteOffset(profile, profile.m_cachedPoint2), 360},
    };
    // The check does not stop at the first mismatch. A field that grew also shifts those after it
    // in its class, so the earliest failure in a class points to the cause.
    for (const OffsetCase& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.field;
    }
}

} // namespace

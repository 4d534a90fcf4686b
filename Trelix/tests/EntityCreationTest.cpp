/*
 * Creates points, lines and arcs through the Mk and P functions and checks the records that reach
 * the host database. The records are read at fixed byte offsets instead of through named fields,
 * so the layout itself is tested along with the values. Helper functions compare the header, the
 * points and the unused bytes; later tests cover the change between view and world coordinates,
 * refused input and a failing store. A call reports success through its ok argument.
 */
#include "EntityCreation.h"

#include "FreshHost.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/Planes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

namespace {

constexpr int kTop = 1;
constexpr int kFront = 2;
constexpr int kNoSuchView = 99;

// Copies the bytes out, so the offset needs no alignment for T. The caller must keep offset plus
// the size of T within the record.
template <typename T> T At(const ent& record, std::size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + offset, sizeof value);
    return value;
}

p_3d PointAt(const ent& record, std::size_t offset) {
    return {At<double>(record, offset), At<double>(record, offset + 8), At<double>(record, offset + 16)};
}

// Compares exactly. The test points are small binary fractions that the view changes only reorder
// or negate, so no rounding comes in.
void ExpectPoint(const p_3d& actual, const p_3d& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

// The data area holds nothing but the listed fields: every other byte from 104 on is zero.
void ExpectDataZeroOutside(const ent& record, std::size_t begin, std::size_t end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    // Counts stray bytes and reports them once, which keeps a wrong record from producing a
    // message for each byte. The range includes begin and excludes end.
    std::size_t nonZero = 0;
    for (std::size_t i = 104; i < sizeof record; ++i) {
        if ((i < begin || i >= end) && bytes[i] != 0)
            ++nonZero;
    }
    EXPECT_EQ(nonZero, 0u);
}

// Header fields: type, byte 4, colour, level, and the attribute record main_attrib with its int16 at 8
// replaced.
void ExpectHeader(const ent& record, std::int32_t type, unsigned char colour, int level, short attribute) {
    EXPECT_EQ(At<std::int32_t>(record, 0), type);
    EXPECT_EQ(At<std::int16_t>(record, 4), 1);
    EXPECT_EQ(At<std::uint8_t>(record, 6), colour);
    EXPECT_EQ(At<std::int32_t>(record, 8), level);
    EXPECT_EQ(At<std::int16_t>(record, 16 + 8), attribute);
    for (std::size_t i = 0; i < 16; ++i) {
        // Bytes 8 and 9 hold the attribute number checked above; the rest must be an unchanged
        // copy of main_attrib.
        if (i != 8 && i != 9) {
            EXPECT_EQ(At<std::uint8_t>(record, 16 + i), main_attrib.raw[i]) << i;
        }
    }
    EXPECT_NE(At<std::int32_t>(record, 52), 0);
}

class EntityCreationTest : public FreshHost {
protected:
    void SetUp() override {
        FreshHost::SetUp();
        for (std::size_t i = 0; i < sizeof main_attrib.raw; ++i)
            main_attrib.raw[i] = static_cast<unsigned char>(0xA0 + i);
    }
};

TEST_F(EntityCreationTest, PointRecordReadsBackByteByByte) {
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    // The point is given in world coordinates, so the unknown view does not matter. PPoint takes
    // no attribute number, and the record is expected to hold 1.
    PPoint(HostPoint(1.5, -2.25, 3.0), false, kNoSuchView, 7, 42, &node, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(node, db_start);
    ExpectHeader(stored[0], P_ID, 7, 42, 1);
    ExpectPoint(PointAt(stored[0], 104), {1.5, -2.25, 3.0});
    ExpectDataZeroOutside(stored[0], 104, 128);
}

TEST_F(EntityCreationTest, LineRecordReadsBackByteByByte) {
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    // Colour 200 checks that the byte is read as unsigned, and the negative level and attribute
    // number must be stored as they are.
    PLine(HostPoint(1, 2, 3), HostPoint(-4, 5.5, 6), false, kTop, 200, -3, -7, &node, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(node, db_start);
    ExpectHeader(stored[0], L_ID, 200, -3, -7);
    ExpectPoint(PointAt(stored[0], 104), {1, 2, 3});
    ExpectPoint(PointAt(stored[0], 128), {-4, 5.5, 6});
    ExpectDataZeroOutside(stored[0], 104, 152);
}

TEST_F(EntityCreationTest, ArcRecordReadsBackByteByByte) {
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    MkArc(1, 2, 3, 4.5, 90, 360, kFront, 9, 11, 300, &node, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    ExpectHeader(stored[0], A_ID, 9, 11, 300);
    ExpectPoint(PointAt(stored[0], 152), {1, 2, 3});
    EXPECT_EQ(At<double>(stored[0], 176), 4.5);
    // MkArc takes degrees and stores radians. The products are compared exactly, so the conversion
    // must use this very factor; 360 times it is 6.283185307179584.
    EXPECT_EQ(At<double>(stored[0], 184), 90 * 0.01745329251994329);
    EXPECT_EQ(At<double>(stored[0], 192), 6.283185307179584);
    EXPECT_EQ(At<std::int16_t>(stored[0], 200), kFront);
    // The arc's data runs from 152 to the end of the view number at 202, so the 48 bytes before
    // the centre must stay zero.
    ExpectDataZeroOutside(stored[0], 152, 202);
}

TEST_F(EntityCreationTest, PArcKeepsRadiansAndTurnsAWorldCentreIntoItsView) {
    bool ok = false;
    PArc(HostPoint(1, 2, 3), false, kFront, 2.0, -0.5, -7.0, 1, 1, 1, nullptr, ok);
    ASSERT_TRUE(ok);
    PArc(HostPoint(1, 2, 3), true, kFront, 2.0, 0.25, 1.0, 1, 1, 1, nullptr, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    // Front view axes: (1, 0, 0), (0, 0, 1), (0, -1, 0).
    ExpectPoint(PointAt(stored[0], 152), {1, 3, -2});
    EXPECT_EQ(At<double>(stored[0], 184), -0.5);
    EXPECT_EQ(At<double>(stored[0], 192), -7.0);
    ExpectPoint(PointAt(stored[1], 152), {1, 2, 3});
    EXPECT_EQ(At<std::int16_t>(stored[1], 200), kFront);
}

TEST_F(EntityCreationTest, ViewCoordinatesAreStoredInWorldCoordinates) {
    bool ok = false;
    PPoint(HostPoint(1, 2, 3), true, kFront, 1, 1, nullptr, ok);
    ASSERT_TRUE(ok);
    PLine(HostPoint(1, 2, 3), HostPoint(4, 5, 6), true, kFront, 1, 1, 1, nullptr, ok);
    ASSERT_TRUE(ok);
    // The construction plane decides the frame of MkPoint and MkLine.
    ASSERT_TRUE(Host::Globals::Planes::GetPlanes().SetActivePlane(PLANE_CONSTRUCTION, kFront));
    MkPoint(1, 2, 3, 1, 1, nullptr, ok);
    ASSERT_TRUE(ok);
    MkLine(1, 2, 3, 4, 5, 6, 1, 1, 1, nullptr, ok);
    ASSERT_TRUE(ok);
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 4u);
    for (const std::size_t i : {0u, 2u})
        ExpectPoint(PointAt(stored[i], 104), {1, -3, 2});
    for (const std::size_t i : {1u, 3u}) {
        ExpectPoint(PointAt(stored[i], 104), {1, -3, 2});
        ExpectPoint(PointAt(stored[i], 128), {4, -6, 5});
    }
}

// Each call from a fresh host: whether it stores, with ok preset true so a refusal must clear it.
TEST_F(EntityCreationTest, RefusedInputStoresNothing) {
    const double t = 0.00005; // the host's tol after a reset
    struct Case {
        std::string name;
        std::function<void(bool&)> call;
        bool stores;
    };
    // A line must be longer than tol, as a length of exactly tol is refused, while a radius of
    // exactly 1e-5 is enough. View 65537 would become 1, a valid view, if it were cut to a short,
    // so it has to be checked before that. An unknown view matters to PPoint and PLine only for
    // view coordinates, but to PArc in both cases, since an arc is stored with its view.
    const Case cases[] = {
        {"MkLine zero length", [](bool& ok) { MkLine(1, 2, 3, 1, 2, 3, 1, 1, 1, nullptr, ok); }, false},
        {"MkLine within tol", [&](bool& ok) { MkLine(0, 0, 0, t, 0, 0, 1, 1, 1, nullptr, ok); }, false},
        {"MkLine beyond tol", [&](bool& ok) { MkLine(0, 0, 0, 2 * t, 0, 0, 1, 1, 1, nullptr, ok); }, true},
        {"PLine within tol",
         [&](bool& ok) {
             PLine({0, 0, 0}, {0, 0, 0.9 * t}, false, 1, 1, 1, 1, nullptr, ok);
         },
         false},
        {"PLine in view within tol",
         [&](bool& ok) {
             PLine({5, 5, 5}, {5, 5 + t / 2, 5}, true, kFront, 1, 1, 1, nullptr, ok);
         },
         false},
        {"PLine unknown view",
         [](bool& ok) {
             PLine({0, 0, 0}, {1, 0, 0}, true, kNoSuchView, 1, 1, 1, nullptr, ok);
         },
         false},
        {"PLine view beyond short",
         [](bool& ok) {
             PLine({0, 0, 0}, {1, 0, 0}, true, 65537, 1, 1, 1, nullptr, ok);
         },
         false},
        {"PLine unknown view unused",
         [](bool& ok) {
             PLine({0, 0, 0}, {1, 0, 0}, false, kNoSuchView, 1, 1, 1, nullptr, ok);
         },
         true},
        {"PPoint unknown view",
         [](bool& ok) {
             PPoint({1, 2, 3}, true, kNoSuchView, 1, 1, nullptr, ok);
         },
         false},
        {"MkArc unknown view", [](bool& ok) { MkArc(0, 0, 0, 1, 0, 90, kNoSuchView, 1, 1, 1, nullptr, ok); },
         false},
        {"MkArc view beyond short", [](bool& ok) { MkArc(0, 0, 0, 1, 0, 90, 65537, 1, 1, 1, nullptr, ok); },
         false},
        {"PArc unknown view in view",
         [](bool& ok) {
             PArc({0, 0, 0}, true, kNoSuchView, 1, 0, 1, 1, 1, 1, nullptr, ok);
         },
         false},
        {"PArc unknown view from world",
         [](bool& ok) {
             PArc({0, 0, 0}, false, kNoSuchView, 1, 0, 1, 1, 1, 1, nullptr, ok);
         },
         false},
        {"MkArc radius below 1e-5", [](bool& ok) { MkArc(0, 0, 0, 0.99e-5, 0, 90, 1, 1, 1, 1, nullptr, ok); },
         false},
        {"MkArc radius 1e-5", [](bool& ok) { MkArc(0, 0, 0, 1e-5, 0, 90, 1, 1, 1, 1, nullptr, ok); }, true},
        {"PArc negative radius",
         [](bool& ok) {
             PArc({0, 0, 0}, true, 1, -2, 0, 1, 1, 1, 1, nullptr, ok);
         },
         false},
        {"PArc radius NaN",
         [](bool& ok) {
             PArc({0, 0, 0}, true, 1, std::nan(""), 0, 1, 1, 1, 1, nullptr, ok);
         },
         false},
    };
    for (const Case& c : cases) {
        // Empties the database between cases, so the counts below belong to this one call.
        HostTest::Reset();
        // Starts from the opposite of the expected result, so a call that leaves ok alone fails in
        // either direction.
        bool ok = !c.stores;
        c.call(ok);
        EXPECT_EQ(ok, c.stores) << c.name;
        EXPECT_EQ(Stored().size(), c.stores ? 1u : 0u) << c.name;
        // Refused input must be caught before the host is asked to store anything, not merely be
        // rejected by it.
        EXPECT_EQ(HostTest::CallCount(HostTest::HostCall::StoreEnt), c.stores ? 1 : 0) << c.name;
    }
}

TEST_F(EntityCreationTest, FailedStoreIsReportedThroughOk) {
    DB_LIST_ENT* node = nullptr;
    bool ok = true;
    HostTest::FailCall(HostTest::HostCall::StoreEnt);
    // The line itself is valid, so ok can turn false only through the failing store. The node
    // pointer must not be set to anything either.
    PLine(HostPoint(0, 0, 0), HostPoint(1, 0, 0), false, 1, 1, 1, 1, &node, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(node, nullptr);
    EXPECT_TRUE(Stored().empty());
}

} // namespace

// A freshly reset host for every test, with helpers that store simple entities.
#pragma once

#include "host/HostCore.h"
#include "host/HostTestControl.h"

#include <gtest/gtest.h>

class HostFixture : public ::testing::Test {
protected:
    // Resetting on both sides gives a test a blank host and keeps its changes from reaching tests
    // that do not use this fixture.
    void SetUp() override { HostTest::Reset(); }
    void TearDown() override { HostTest::Reset(); }

    static ent StoreLine(p_3d from, p_3d to) {
        ent record{};
        record.type = L_ID;
        record.u.li = {from, to};
        return Store(record);
    }

    static ent StorePoint(p_3d at) {
        ent record{};
        record.type = P_ID;
        record.u.pt.pt = at;
        return Store(record);
    }

    // Works on its own copy of the record. store_ent fills in eptr, so callers must use the
    // returned record, not the one passed in, to refer to the stored entity.
    static ent Store(ent record) {
        bool ok = false;
        DB_LIST_ENT* node = nullptr;
        store_ent(record, &node, 1, 3, 7, main_attrib, ok, true);
        EXPECT_TRUE(ok);
        EXPECT_EQ(node, record.eptr);
        return record;
    }
};

// A freshly reset host for every test, and the stored entities read back.
#pragma once

#include "host/HostTestControl.h"

#include <gtest/gtest.h>

#include <vector>

class FreshHost : public ::testing::Test {
protected:
    void SetUp() override { HostTest::Reset(); }
    void TearDown() override { HostTest::Reset(); }

    static std::vector<ent> Stored() { return HostTest::DatabaseEntities(); }
};

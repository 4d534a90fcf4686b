// The host fixture with operations: a test must end with as many live chains as it started with, besides
// those that its operations hold.
#pragma once

#include "HostFixture.h"

#include <vector>

class HostSessionFixture : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        startingLiveChains = HostTest::LiveChainCount();
    }

    void TearDown() override {
        ExpectNoChainLeaked();
        HostFixture::TearDown();
    }

    // For a table of cases: checks the case before and starts the next on a fresh host.
    void Restart() {
        ExpectNoChainLeaked();
        HostTest::Reset();
        operationIds.clear();
        startingLiveChains = HostTest::LiveChainCount();
    }

    void ExpectNoChainLeaked() const {
        std::size_t held = 0;
        for (const long id : operationIds)
            held += HostTest::OperationChains(id).size();
        EXPECT_EQ(HostTest::LiveChainCount(), startingLiveChains + held) << "chains leaked or lost";
    }

    long AddOperation() {
        operation op{};
        const long id = TpMainOpMgr.GetMainOpList().Add(op);
        operationIds.push_back(id);
        return id;
    }

    std::size_t startingLiveChains = 0;
    std::vector<long> operationIds;
};

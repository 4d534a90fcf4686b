/*
 * Scripts failures of host calls, counts those calls, builds line and arc records and chains for
 * tests, and resets the host's state. FailCall sets a countdown that ShouldFail, called by the
 * host functions, uses up. The records are plain values until something stores them, while
 * MakeChain needs entities that are already in the database.
 */
#include "host/HostTestControl.h"
#include "host/HostCore.h"

#include "HostState.h"

#include <array>

namespace {

constexpr auto kCallKinds = static_cast<std::size_t>(HostTest::HostCall::Count);

struct Fault {
    int successesBefore = -1; // -1: no failure scripted
    int count = 0;
};

std::array<Fault, kCallKinds>& Faults() {
    static std::array<Fault, kCallKinds> faults;
    return faults;
}

Fault& FaultOf(HostTest::HostCall call) {
    return Faults()[static_cast<std::size_t>(call)];
}

DB_LIST_ENT* NodeOfId(long id) {
    for (DB_LIST_ENT* node = db_start; node; node = node->next) {
        if (node->eptr->id == id)
            return node;
    }
    return nullptr;
}

} // namespace

bool host::detail::ShouldFail(HostTest::HostCall call) {
    Fault& fault = FaultOf(call);
    ++fault.count;
    if (fault.successesBefore < 0)
        return false;
    // Counts down and fails once: FailCall(call, 2) lets two calls pass (2 to 1, 1 to 0), the
    // third fails (0 to -1), and at -1 later calls pass again.
    if (fault.successesBefore-- > 0)
        return false;
    return true;
}

void host::detail::ResetFaults() {
    Faults() = {};
}

void HostTest::FailCall(HostCall call, int successesBefore) {
    // Negative input becomes 0, which fails the next call, because a stored negative means no
    // failure.
    FaultOf(call).successesBefore = successesBefore < 0 ? 0 : successesBefore;
}

int HostTest::CallCount(HostCall call) {
    return FaultOf(call).count;
}

ent HostTest::LineRecord(const p_3d& start, const p_3d& end) {
    ent record{};
    record.type = L_ID;
    record.u.li = {start, end};
    return record;
}

ent HostTest::ArcRecord(const p_3d& centre, double radius, double start, double sweep, short view) {
    ent record{};
    record.type = A_ID;
    record.u.ar.c = centre;
    record.u.ar.r = radius;
    record.u.ar.sa = start;
    record.u.ar.sw = sweep;
    record.u.ar.view = view;
    return record;
}

CHAIN* HostTest::MakeChain(const std::vector<ChainEntry>& entries, short type) {
    CHAIN* chain = host::detail::NewChain(type);
    chain->flags = CHAIN_OPEN;
    for (const auto& entry : entries) {
        // Ids not found in the database are skipped, so the chain can have fewer entries than
        // asked for.
        if (DB_LIST_ENT* node = NodeOfId(entry.entityId))
            host::detail::AppendEntry(chain, node, entry.rev);
    }
    return chain;
}

void HostTest::Reset() {
    WinTest::Reset();
    MfcTest::Reset();
    host::detail::ResetFaults();
    host::detail::ResetChainManager();
    host::detail::ResetPicks();
    host::detail::ResetSelectionBitsCalls();
    host::detail::ResetOperationManager();
    host::detail::ResetNciManager();
    // Chains go before the database so that no tracked entry is left pointing at a freed node.
    host::detail::ResetChains();
    host::detail::ResetChainNodeArrays();
    host::detail::ResetNcBuffers();
    host::detail::ResetCopiousData();
    host::detail::ResetGlobals();
    host::detail::ResetGroups();
    host::detail::ResetXform();
    host::detail::ResetSurfaces();
    host::detail::ResetDatabase();
    host::detail::ResetMainFrame();
}

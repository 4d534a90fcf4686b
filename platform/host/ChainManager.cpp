// The chain manager keeps each operation's chains as one list, in the order in which they were added.
#include "host/HostCore.h"
#include "host/HostMill.h"

#include "HostState.h"

#include <deque>
#include <map>

namespace {

// The lists in opChains own their chains: added chains are linked in without copying, and
// RemoveChains frees them. Sessions are used from the front, one for each interactive request.
struct ChainManagerState {
    std::map<long, CHAIN*> opChains;
    std::deque<HostTest::ChainManagerSession> sessions;
    std::vector<HostTest::ChainManagerCall> calls;
};

ChainManagerState& TheState() {
    static ChainManagerState state;
    return state;
}

bool TypeMatches(const CHAIN* chain, short chainType) {
    return chainType == ALL_CHAIN_TYPES || chain->type == chainType;
}

std::u16string RequestText(const chain_manager_info& request) {
    std::u16string text;
    for (char16_t c : request.text) {
        if (c == u'\0')
            break;
        text += c;
    }
    return text;
}

// Appends the caller's chains to the operation's list. A specific chainType is stamped on each of
// them, while ALL_CHAIN_TYPES keeps the types they came with.
void AddChains(long opId, CHAIN* chains, short chainType) {
    // A reference into the map, so that assigning head below changes the stored list. An operation
    // seen for the first time gets an empty one.
    CHAIN*& head = TheState().opChains[opId];
    CHAIN* tail = head;
    while (tail && tail->next)
        tail = tail->next;
    for (CHAIN* chain = chains; host::detail::IsLiveChain(chain); chain = chain->next) {
        if (chainType != ALL_CHAIN_TYPES)
            chain->type = chainType;
    }
    if (tail) {
        tail->next = chains;
        if (chains)
            chains->prev = tail;
    } else {
        head = chains;
        if (chains)
            chains->prev = nullptr;
    }
}

void RemoveChains(long opId, short chainType) {
    CHAIN*& head = TheState().opChains[opId];
    for (CHAIN* chain = head; chain;) {
        // Taken before free_chain, after which the node can no longer be read.
        CHAIN* next = chain->next;
        if (TypeMatches(chain, chainType)) {
            // Both neighbours are relinked before the node is freed. When the first chain goes,
            // its successor becomes the head and inherits a null prev.
            if (chain->prev)
                chain->prev->next = next;
            else
                head = next;
            if (next)
                next->prev = chain->prev;
            free_chain(&chain);
        }
        chain = next;
    }
}

// Returns new chains in list order, leaving the stored ones untouched; null if none match. The
// copied entries refer to the same entities as the originals.
CHAIN* CopyChains(long opId, short chainType) {
    CHAIN* head = nullptr;
    CHAIN* tail = nullptr;
    for (const CHAIN* chain = TheState().opChains[opId]; chain; chain = chain->next) {
        if (!TypeMatches(chain, chainType))
            continue;
        CHAIN* copy = host::detail::NewChain(chain->type);
        copy->flags = chain->flags;
        for (const CHAIN_ENT* entry = chain->start; entry; entry = entry->next)
            host::detail::AppendEntry(copy, entry->e_ptr, entry->rev);
        // Links run between copies only: with types 1, 2, 1 and a request for 1, the two copies
        // become direct neighbours.
        copy->prev = tail;
        if (tail)
            tail->next = copy;
        else
            head = copy;
        tail = copy;
    }
    return head;
}

} // namespace

void chain_manager(chain_manager_info& request, short chainType, bool& ok) {
    auto& state = TheState();
    // Recorded before anything is checked, so the log also holds calls that fail.
    state.calls.push_back({request.op_idn, request.mode, chainType, RequestText(request)});
    ok = false;
    const operation* op = TpMainOpMgr.GetMainOpList().OpByID(request.op_idn);
    // ShouldFail comes first in the condition, so it is asked on every call, even for an unknown
    // operation.
    if (host::detail::ShouldFail(HostTest::HostCall::ChainManager) || !op)
        return;
    switch (request.mode) {
    case CHAIN_MGR_INTERACTIVE:
        // What a session does to cur_op is up to its script.
        if (!state.sessions.empty()) {
            // The session leaves the queue before it runs, so one that calls chain_manager itself
            // gets the next session and not itself again. Without a session left, ok stays false.
            auto session = std::move(state.sessions.front());
            state.sessions.pop_front();
            ok = session(request, chainType);
        }
        return;
    case CHAIN_MGR_ADD:
        AddChains(request.op_idn, request.chains, chainType);
        break;
    case CHAIN_MGR_REMOVE:
        RemoveChains(request.op_idn, chainType);
        break;
    case CHAIN_MGR_FETCH:
        request.chains = CopyChains(request.op_idn, chainType);
        break;
    default:
        // An unknown mode fails without touching cur_op.
        return;
    }
    // The manager leaves the operation it worked on in cur_op: a caller that needs its own cur_op
    // afterwards saves and restores it.
    cur_op = *op;
    ok = true;
}

void host::detail::ResetChainManager() {
    auto& state = TheState();
    state.opChains.clear(); // the chains themselves are freed with all other live chains
    state.sessions.clear();
    state.calls.clear();
}

// Replaces whatever sessions are still waiting; it does not add to them.
void HostTest::ScriptChainManagerSessions(std::vector<ChainManagerSession> sessions) {
    auto& state = TheState();
    state.sessions.assign(std::make_move_iterator(sessions.begin()), std::make_move_iterator(sessions.end()));
}

std::vector<HostTest::ChainManagerCall> HostTest::ChainManagerCalls() {
    return TheState().calls;
}

std::vector<HostTest::OperationChain> HostTest::OperationChains(long opId) {
    std::vector<OperationChain> chains;
    // Uses find because operator[] would add an empty list for an operation that has none.
    const auto it = TheState().opChains.find(opId);
    if (it == TheState().opChains.end())
        return chains;
    for (const CHAIN* chain = it->second; chain; chain = chain->next)
        chains.push_back({chain->type, ChainEntries(chain)});
    return chains;
}

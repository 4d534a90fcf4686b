// Chains and their entries. The host tracks every chain it hands out, so that freeing or using a chain it
// does not know is refused instead of corrupting memory.
#include "host/HostCore.h"
#include "host/HostCurveSurfGeom.h"

#include "HostState.h"

#include <cmath>
#include <unordered_set>

namespace {

struct ChainRegistry {
    // Addresses only: a pointer can be looked up here without being dereferenced, which is what
    // makes it possible to check an unknown or freed chain.
    std::unordered_set<const CHAIN*> live;
    std::vector<HostTest::RecordedChain> recorded;
};

ChainRegistry& TheRegistry() {
    static ChainRegistry registry;
    return registry;
}

// Inserts entry next to position, or at the tail (after) or head (before) when position is null.
// An empty chain ignores both arguments. The entry must arrive with null links, since the first
// branch does not set them, and position must already belong to this chain.
void Link(CHAIN* chain, CHAIN_ENT* entry, CHAIN_ENT* position, bool after) {
    if (!chain->start) {
        chain->start = chain->end = entry;
    } else if (after) {
        CHAIN_ENT* before = position ? position : chain->end;
        entry->prev = before;
        entry->next = before->next;
        if (before->next)
            before->next->prev = entry;
        else
            chain->end = entry;
        before->next = entry;
    } else {
        CHAIN_ENT* following = position ? position : chain->start;
        entry->next = following;
        entry->prev = following->prev;
        if (following->prev)
            following->prev->next = entry;
        else
            chain->start = entry;
        following->prev = entry;
    }
    ++chain->num_curves;
}

bool BelongsTo(const CHAIN* chain, const CHAIN_ENT* entry) {
    for (const CHAIN_ENT* e = chain->start; e; e = e->next) {
        if (e == entry)
            return true;
    }
    return false;
}

void FreeOne(CHAIN* chain) {
    for (CHAIN_ENT* entry = chain->start; entry;) {
        CHAIN_ENT* next = entry->next;
        delete entry;
        entry = next;
    }
    TheRegistry().live.erase(chain);
    delete chain;
}

// The end of the entry's entity at which the chain leaves it (atEnd) or enters it.
bool EntryPoint(const CHAIN_ENT* entry, bool atEnd, p_3d& point) {
    if (!host::detail::IsLiveNode(entry->e_ptr))
        return false;
    p_3d start{};
    p_3d end{};
    if (!curve_endpoints(*entry->e_ptr->eptr, start, end))
        return false;
    const bool reversed = entry->rev == 1;
    // A reversed entry swaps the ends: leaving (atEnd true) a reversed line from (0,0) to (5,0)
    // gives its start (0,0), and entering it gives (5,0).
    point = (atEnd != reversed) ? end : start;
    return true;
}

} // namespace

void host::detail::TrackChain(CHAIN* chain) {
    TheRegistry().live.insert(chain);
}

bool host::detail::IsLiveChain(const CHAIN* chain) {
    return chain && TheRegistry().live.count(chain) != 0;
}

std::size_t host::detail::LiveChainCount() {
    return TheRegistry().live.size();
}

CHAIN* host::detail::NewChain(short type) {
    auto* chain = new CHAIN{};
    chain->type = type;
    TrackChain(chain);
    return chain;
}

void host::detail::AppendEntry(CHAIN* chain, DB_LIST_ENT* node, short rev) {
    auto* entry = new CHAIN_ENT{};
    entry->e_ptr = node;
    entry->rev = rev;
    Link(chain, entry, nullptr, true);
}

void host::detail::ResetChains() {
    auto& registry = TheRegistry();
    // Works on a copy of the set, because FreeOne erases from live and would invalidate the
    // iterator of a loop over it.
    for (const CHAIN* chain : std::vector<const CHAIN*>(registry.live.begin(), registry.live.end()))
        FreeOne(const_cast<CHAIN*>(chain));
    registry.live.clear();
    registry.recorded.clear();
}

// Returns 0 on success and 1 on failure, in which case *chain is left as it was and nothing is
// recorded.
int RecordBoundaries_Add_Chain(const char* sourceFile, const char* function, int line, CHAIN** chain,
                               bool open) {
    if (!chain || host::detail::ShouldFail(HostTest::HostCall::RecordBoundariesAddChain))
        return 1;
    *chain = host::detail::NewChain(0);
    (*chain)->flags = open ? CHAIN_OPEN : 0;
    TheRegistry().recorded.push_back({sourceFile ? sourceFile : "", function ? function : "", line, open});
    return 0;
}

int add_curve_to_chain(const ent& record, int direction, bool after, int, CHAIN* chain, CHAIN_ENT** position,
                       int) {
    if (host::detail::ShouldFail(HostTest::HostCall::AddCurveToChain))
        return 1;
    if (!host::detail::IsLiveChain(chain) || !host::detail::IsLiveNode(record.eptr) ||
        record.eptr->eptr->id != record.id)
        return 1;
    CHAIN_ENT* at = position ? *position : nullptr;
    if (at && !BelongsTo(chain, at))
        return 1;
    auto* entry = new CHAIN_ENT{};
    entry->e_ptr = record.eptr;
    // Inserted before an entry, the entity runs into the end that meets the chain.
    const bool fromEnd = direction == 1;
    // Direction 1 after an entry starts at the entity's end, so rev is 1; direction 1 before an
    // entry arrives at the end, so rev is 0. Any other direction gives the opposite: 0 after, 1
    // before.
    entry->rev = fromEnd == after ? 1 : 0;
    Link(chain, entry, at, after);
    // Moves the caller's position to the new entry, so repeated calls with after set add entities
    // in call order.
    if (position)
        *position = entry;
    return 0;
}

CHAIN_ENT* last_chain_curve(CHAIN* chain) {
    return host::detail::IsLiveChain(chain) ? chain->end : nullptr;
}

// Returns 0 on success. Only end == 1 selects the exit of the last entry; any other value selects
// the entry point of the first.
int chain_endpoint(CHAIN* chain, int end, p_3d& point) {
    if (!host::detail::IsLiveChain(chain) || !chain->start)
        return 1;
    const bool atEnd = end == 1;
    return EntryPoint(atEnd ? chain->end : chain->start, atEnd, point) ? 0 : 1;
}

void set_chain_closed(CHAIN* chain, double tolerance) {
    p_3d first{};
    p_3d last{};
    if (chain_endpoint(chain, 0, first) != 0 || chain_endpoint(chain, 1, last) != 0)
        return;
    const double distance = std::hypot(last.x - first.x, last.y - first.y, last.z - first.z);
    // The comparison is strict and the result replaces all flags: a gap equal to the tolerance, or
    // a zero tolerance with coinciding ends, gives CHAIN_OPEN.
    chain->flags = distance < tolerance ? CHAIN_CLOSED : CHAIN_OPEN;
}

void reverse_chain(CHAIN* chain) {
    if (!host::detail::IsLiveChain(chain))
        return;
    for (CHAIN_ENT* entry = chain->start; entry;) {
        CHAIN_ENT* next = entry->next;
        std::swap(entry->next, entry->prev);
        // Links and rev flip together: A, B with rev 0, 1 becomes B, A with rev 0, 1, so the old
        // exit is the new entry point.
        entry->rev = entry->rev == 1 ? 0 : 1;
        entry = next;
    }
    std::swap(chain->start, chain->end);
}

void free_chain(CHAIN** chain) {
    if (!chain)
        return;
    if (host::detail::IsLiveChain(*chain))
        FreeOne(*chain);
    *chain = nullptr;
}

void free_chains(CHAIN** chains) {
    if (!chains)
        return;
    // Follows next only while the chain is live, so a null or an already freed chain ends the
    // walk; next is read before FreeOne deletes the chain.
    for (CHAIN* chain = *chains; host::detail::IsLiveChain(chain);) {
        CHAIN* next = chain->next;
        FreeOne(chain);
        chain = next;
    }
    *chains = nullptr;
}

std::vector<HostTest::RecordedChain> HostTest::RecordedChains() {
    return TheRegistry().recorded;
}

std::size_t HostTest::LiveChainCount() {
    return host::detail::LiveChainCount();
}

std::vector<HostTest::ChainEntry> HostTest::ChainEntries(const CHAIN* chain) {
    std::vector<ChainEntry> entries;
    if (!host::detail::IsLiveChain(chain))
        return entries;
    for (const CHAIN_ENT* entry = chain->start; entry; entry = entry->next) {
        // An entry whose node was deleted is still listed, with id 0, so positions match the
        // chain's.
        const long id = host::detail::IsLiveNode(entry->e_ptr) ? entry->e_ptr->eptr->id : 0;
        entries.push_back({id, entry->rev});
    }
    return entries;
}

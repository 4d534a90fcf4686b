// Arrays of a chain's database nodes. The host owns each array and keeps it until the reset.
#include "host/HostCore.h"

#include "HostState.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<DB_LIST_ENT* []>>& TheArrays() {
    static std::vector<std::unique_ptr<DB_LIST_ENT*[]>> arrays;
    return arrays;
}

} // namespace

// A refused call leaves nodes null and count 0.
void chain_to_eptrs(CHAIN* chain, bool, DB_LIST_ENT**& nodes, long& count) {
    nodes = nullptr;
    count = 0;
    if (host::detail::ShouldFail(HostTest::HostCall::ChainToEptrs) || !host::detail::IsLiveChain(chain))
        return;
    long entries = 0;
    for (const CHAIN_ENT* entry = chain->start; entry; entry = entry->next)
        ++entries;
    // At least one slot, so a live chain without entries still yields a non-null array, with count
    // 0.
    auto array = std::make_unique<DB_LIST_ENT*[]>(entries > 0 ? entries : 1);
    long i = 0;
    for (const CHAIN_ENT* entry = chain->start; entry; entry = entry->next)
        array[i++] = entry->e_ptr;
    // Moving the unique_ptr into the list hands over ownership but leaves the array where it is,
    // so this pointer stays valid until ResetChainNodeArrays.
    nodes = array.get();
    count = entries;
    TheArrays().push_back(std::move(array));
}

void host::detail::ResetChainNodeArrays() {
    TheArrays().clear();
}

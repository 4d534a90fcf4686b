// The chain manager leaves the user's picks among the operation's chains; they are fetched, taken off and
// attached again through Trelix, so that the new add-in gets them as attached chains of its own.
#include "FollowUpActions.h"

#include "LegacyOpConversion.h"
#include "hostmiscfncs.h"

#include "host/HostCore.h"
#include "host/HostMill.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr short kOutlineChainType = 3;

void SetRequestText(chain_manager_info& request, std::u16string_view text) {
    std::copy_n(text.begin(), std::min(text.size(), std::size(request.text) - 1), request.text);
}

} // namespace

void TransferOutlineChains() {
    const long opId = cur_op.op_idn;
    chain_manager_info request{};
    request.op_idn = cur_op.op_idn;
    request.mode = CHAIN_MGR_INTERACTIVE;
    SetRequestText(request, u"Outline chains");
    bool ok = false;
    chain_manager(request, kOutlineChainType, ok);
    // The session may leave a list in the request, confirmed or not; the picks stay with the operation.
    free_chains(&request.chains);
    if (!ok)
        return;

    CHAIN* chains = RetrieveChainsFromOp(opId, kOutlineChainType);
    ConvertLegacyOp(); // the chain manager may have replaced cur_op
    StoreCurrentOp();
    // Without the fetched copies, taking the chains off would lose the user's picks.
    if (!chains)
        return;
    RemoveChainsFromOp(opId, kOutlineChainType);
    // A refused attach leaves the chains with the caller.
    if (!AttachChainsToOp(chains, opId, std::wstring(), kOutlineChainType))
        free_chains(&chains);
}

/*
 * Requests regeneration by operation id after storing cur_op; ok and count go unread.
 */
#include "FollowUpActions.h"

#include "host/HostCore.h"
#include "host/HostMill.h"

#include <cstdint>

void RegenOpNci() {
    StoreCurrentOp();
    nci_bin request{};
    std::int64_t count = 0;
    bool ok = false;
    nci_manager(cur_op.op_idn, NCI_MGR_REGENERATE, request, count, ok);
}

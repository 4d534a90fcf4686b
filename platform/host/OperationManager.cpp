// The operation manager answers for the operations of the operation list and records every call.
#include "host/HostCore.h"
#include "host/HostMill.h"

#include "HostState.h"

namespace {

std::vector<HostTest::OperationManagerCall>& TheCalls() {
    static std::vector<HostTest::OperationManagerCall> calls;
    return calls;
}

// Walks the database list because the operation list yields the operation, not its node. The type
// is tested first, since u.op is meaningful for OP_ID records alone.
DB_LIST_ENT* OperationNode(long opId) {
    for (DB_LIST_ENT* node = db_start; node; node = node->next) {
        if (node->eptr->type == OP_ID && node->eptr->u.op.op_idn == opId)
            return node;
    }
    return nullptr;
}

} // namespace

// A null record is logged under id 0 with empty passed names and then refused. The call is logged
// before the checks, so failed calls are recorded too.
void operation_manager(operation* record, int mode, DB_LIST_ENT** node, bool& ok) {
    ok = false;
    const long opId = record ? record->op_idn : 0;
    HostTest::OperationManagerCall call{host::detail::ManagerCallOn(opId, mode), {}};
    if (record)
        call.passed = HostTest::NamesOf(*record);
    TheCalls().push_back(call);
    if (host::detail::ShouldFail(HostTest::HostCall::OperationManager) || !record)
        return;
    if (!TpMainOpMgr.GetMainOpList().OpByID(opId))
        return;
    // The caller may pass null when it does not want the node. The node comes from a separate
    // search, so it can be null although ok becomes true.
    if (node)
        *node = OperationNode(opId);
    ok = true;
}

std::vector<HostTest::OperationManagerCall> HostTest::OperationManagerCalls() {
    return TheCalls();
}

void host::detail::ResetOperationManager() {
    TheCalls().clear();
}

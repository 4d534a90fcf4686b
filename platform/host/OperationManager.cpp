// The operation manager answers for the operations of the operation list and records every call.
#include "host/HostCore.h"
#include "host/HostMill.h"

#include "HostState.h"

namespace {

std::vector<HostTest::OperationManagerCall>& TheCalls() {
    static std::vector<HostTest::OperationManagerCall> calls;
    return calls;
}

} // namespace

void operation_manager(operation* record, int mode, DB_LIST_ENT** node, bool& ok) {
    ok = false;
    const long opId = record ? record->op_idn : 0;
    HostTest::OperationManagerCall call{host::detail::ManagerCallOn(opId, mode), {}};
    if (record)
        call.passed = HostTest::NamesOf(*record);
    TheCalls().push_back(call);
    if (host::detail::ShouldFail(HostTest::HostCall::OperationManager) || !record)
        return;
    ent stored{};
    if (!TpMainOpMgr.GetMainOpList().DatabaseRetrieve(opId, stored, false, true))
        return;
    if (node)
        *node = stored.eptr;
    ok = true;
}

std::vector<HostTest::OperationManagerCall> HostTest::OperationManagerCalls() {
    return TheCalls();
}

void host::detail::ResetOperationManager() {
    TheCalls().clear();
}

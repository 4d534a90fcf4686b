// The NCI manager answers for the operations of the operation list and records every call.
#include "host/HostCore.h"
#include "host/HostMill.h"

#include "HostState.h"

#include <algorithm>

namespace {

std::vector<HostTest::NciManagerCall>& TheCalls() {
    static std::vector<HostTest::NciManagerCall> calls;
    return calls;
}

// An all-zero record is logged as such, which tells a caller that cleared the record from one that
// passed data.
bool IsZero(const nci_bin& record) {
    return std::all_of(std::begin(record.raw), std::end(record.raw), [](unsigned char b) { return b == 0; });
}

} // namespace

// On failure count keeps the caller's value; on success it is 0. The record is read for the log
// and not written.
void nci_manager(long opId, int mode, nci_bin& record, std::int64_t& count, bool& ok) {
    ok = false;
    // Logged before the checks below, so refused calls show up in NciManagerCalls as well.
    TheCalls().push_back({host::detail::ManagerCallOn(opId, mode), IsZero(record)});
    if (host::detail::ShouldFail(HostTest::HostCall::NciManager) || !TpMainOpMgr.GetMainOpList().OpByID(opId))
        return;
    count = 0;
    ok = true;
}

std::vector<HostTest::NciManagerCall> HostTest::NciManagerCalls() {
    return TheCalls();
}

void host::detail::ResetNciManager() {
    TheCalls().clear();
}

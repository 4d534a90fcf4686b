// Only a record that the operation list has read is written back: a zero-filled one would reach the
// database with a zero header (type, node and id) over the operation's entity.
#include "FollowUpActions.h"

#include "host/HostCore.h"

void StoreCurrentOp() {
    auto& operations = TpMainOpMgr.GetMainOpList();
    ent record{};
    if (!operations.DatabaseRetrieve(cur_op.op_idn, record, false, true))
        return;
    record.u.op = cur_op;
    operations.UpdateListAndDB(record, false, true);
}

// Associations are ordinary entities of the database (type ASSOC_ID) that name an operation of the
// operation list and a live entity.
#include "host/HostCore.h"

#include "HostState.h"

namespace {

bool NamesLiveEntity(std::int32_t id) {
    for (const DB_LIST_ENT* node = db_start; node; node = node->next) {
        if (node->eptr->id == id)
            return true;
    }
    return false;
}

} // namespace

void store_ent_assoc(ent& record, DB_LIST_ENT** node, int, bool& ok) {
    ok = false;
    if (host::detail::ShouldFail(HostTest::HostCall::StoreEntAssoc) || record.type != ASSOC_ID ||
        !TpMainOpMgr.GetMainOpList().OpByID(record.u.as.op_idn) || !NamesLiveEntity(record.u.as.ent_idn))
        return;
    DB_LIST_ENT* stored = host::detail::InsertEntity(record);
    if (node)
        *node = stored;
    ok = true;
}

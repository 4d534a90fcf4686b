/*
 * Keeps a list of operations in step with the entity database. Each entry owns a copy of the
 * operation and remembers the database node that holds the matching record. Add fills both,
 * UpdateListAndDB rewrites both, OpByID answers from the copy and DatabaseRetrieve from the
 * database. Clear drops the entries without touching the database.
 */
#include "host/HostCore.h"
#include "host/Operation.h"

#include "HostState.h"

#include <algorithm>

namespace Host::Tool {

TpPartOpList::Entry* TpPartOpList::Find(long id) {
    const auto it =
        std::find_if(m_ops.begin(), m_ops.end(), [id](const Entry& e) { return e.op->op_idn == id; });
    return it == m_ops.end() ? nullptr : &*it;
}

// The operation sits on the heap, so the pointer survives later calls to Add; Clear ends its life.
operation* TpPartOpList::OpByID(long id) {
    Entry* entry = Find(id);
    return entry ? entry->op.get() : nullptr;
}

bool TpPartOpList::DatabaseRetrieve(long id, ent& record, bool, bool) {
    if (host::detail::ShouldFail(HostTest::HostCall::DatabaseRetrieve))
        return false;
    const Entry* entry = Find(id);
    return entry && get_ent_from_eptr(entry->node, record) == 0;
}

bool TpPartOpList::UpdateListAndDB(ent& record, bool, bool) {
    if (host::detail::ShouldFail(HostTest::HostCall::UpdateListAndDB))
        return false;
    Entry* entry = Find(record.u.op.op_idn);
    // The record must belong to the entry's own node. The database is rewritten first, so a failed
    // rewrite leaves the list's copy as it was.
    if (!entry || record.eptr != entry->node || rewrite_ent(record, 0) != 0)
        return false;
    *entry->op = record.u.op;
    return true;
}

long TpPartOpList::Add(const operation& op) {
    long id = op.op_idn;
    // An id of 0 or one already taken is replaced by the highest id plus one: with 3 and 7 listed
    // the new id is 8, in an empty list 1.
    if (id == 0 || Find(id)) {
        id = 1;
        for (const auto& e : m_ops)
            id = std::max<long>(id, e.op->op_idn + 1);
    }
    auto record = std::make_unique<ent>();
    record->type = OP_ID;
    record->u.op = op;
    record->u.op.op_idn = static_cast<std::int32_t>(id);
    DB_LIST_ENT* node = host::detail::InsertEntity(*record);
    m_ops.push_back({std::make_unique<operation>(record->u.op), node});
    return id;
}

void TpPartOpList::Clear() {
    m_ops.clear();
}

} // namespace Host::Tool

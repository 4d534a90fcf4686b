// Reading an operation's association entities, in database order.
#include "host/HostCore.h"

#include "HostState.h"

void get_ent_assoc(DB_LIST_ENT** cursor, DB_LIST_ENT** found, ent& out, long opId, bool& ok) {
    host::detail::ReadNextEntity(
        cursor, found, out,
        [opId](const ent& record) { return record.type == ASSOC_ID && record.u.as.op_idn == opId; }, ok);
}

// The host's operation manager and its list of the part's operations.
#pragma once

#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/OperationRecord.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Host::Tool {

// The part's operations. Each is kept as an entity (type OP_ID) whose data area holds the record.
class HOST_API TpPartOpList {
public:
    // The list's record of the operation, or null.
    operation* OpByID(long id);
    std::size_t size() const { return m_ops.size(); }
    // Reads the operation's entity into `record`; false when there is no such operation. `lock` and
    // `quiet` are ignored.
    bool DatabaseRetrieve(long id, ent& record, bool lock, bool quiet);
    // Writes the entity back to the database and the list; false when it names no operation of the list.
    // `regenerate` and `quiet` are ignored.
    bool UpdateListAndDB(ent& record, bool regenerate, bool quiet);

    // Stand-in's own: adds an operation (its id given, or the next free one when 0) and returns its id.
    long Add(const operation& op);
    void Clear();

private:
    struct Entry {
        std::unique_ptr<operation> op;
        DB_LIST_ENT* node;
    };
    Entry* Find(long id);
    std::vector<Entry> m_ops;
};

} // namespace Host::Tool

class HOST_API TpOpMgr {
public:
    Host::Tool::TpPartOpList& GetMainOpList() { return m_list; }

private:
    Host::Tool::TpPartOpList m_list;
};

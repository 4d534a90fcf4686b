// The entity database: nodes linked from db_start to db_end, ids handed out in order. Deleted nodes are
// unlinked but kept until the next reset, so a stale node pointer reads as deleted instead of dangling.
#include "host/HostCore.h"

#include "HostState.h"

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

DB_LIST_ENT* db_start = nullptr;
DB_LIST_ENT* db_end = nullptr;

namespace {

constexpr std::int32_t kNodeDeleted = 1;
constexpr std::int32_t kNodeBlanked = 2;

// Node and record share one heap block, so the pointers between them and the list links hold while
// the nodes vector grows.
struct StoredNode {
    DB_LIST_ENT node{};
    ent record{};
};

struct Database {
    std::vector<std::unique_ptr<StoredNode>> nodes;
    std::unordered_set<const DB_LIST_ENT*> known;
    std::size_t deleted = 0;
    std::int32_t nextId = 1;
};

Database& TheDatabase() {
    static Database database;
    return database;
}

bool IsKnown(const DB_LIST_ENT* node) {
    return node && TheDatabase().known.count(node) != 0;
}

void Unlink(DB_LIST_ENT* node) {
    if (node->prev)
        node->prev->next = node->next;
    else
        db_start = node->next;
    if (node->next)
        node->next->prev = node->prev;
    else
        db_end = node->prev;
    node->next = nullptr;
    node->prev = nullptr;
}

bool TypeMatches(std::int32_t type, long typeMask) {
    // Types are tested as bit flags, so one mask can ask for several: type 2 matches mask 6 (2 +
    // 4), type 1 does not.
    return (static_cast<long>(type) & typeMask) != 0;
}

} // namespace

DB_LIST_ENT* host::detail::InsertEntity(ent& record) {
    auto& database = TheDatabase();
    auto stored = std::make_unique<StoredNode>();
    DB_LIST_ENT* node = &stored->node;
    record.id = database.nextId++;
    record.eptr = node;
    sel_bit_turn_on(record, ALIVE_BIT);
    // Copied only after id, eptr and the alive bit are set, so the caller's record and the stored
    // one agree.
    stored->record = record;
    node->eptr = &stored->record;
    node->prev = db_end;
    if (db_end)
        db_end->next = node;
    else
        db_start = node;
    db_end = node;
    database.known.insert(node);
    database.nodes.push_back(std::move(stored));
    return node;
}

// The caller's record is changed as well: it receives the colour, level and attributes here, then
// its id and node in InsertEntity. node may be null.
void store_ent(ent& record, DB_LIST_ENT** node, short, unsigned char color, int level,
               const attributes& attrib, bool& ok, bool) {
    ok = false;
    if (host::detail::ShouldFail(HostTest::HostCall::StoreEnt))
        return;
    record.color = color;
    record.level = level;
    record.attrib = attrib;
    DB_LIST_ENT* stored = host::detail::InsertEntity(record);
    if (node)
        *node = stored;
    ok = true;
}

void host::detail::ReadNextEntity(DB_LIST_ENT** cursor, DB_LIST_ENT** found, ent& out,
                                  const std::function<bool(const ent&)>& wanted, bool& ok) {
    ok = false;
    // A cursor on a deleted or unknown node counts as the end of the list.
    DB_LIST_ENT* node = cursor && host::detail::IsLiveNode(*cursor) ? *cursor : nullptr;
    while (node && !wanted(*node->eptr))
        node = node->next;
    if (found)
        *found = node;
    // Moves past the match so that the next call continues the walk. With entities 1, 2, 3 and
    // only 2 wanted, the first call finds 2 and leaves the cursor on 3; the second finds nothing
    // and leaves it null.
    if (cursor)
        *cursor = node ? node->next : nullptr;
    if (!node)
        return;
    out = *node->eptr;
    ok = true;
}

void get_raw_ent(bool selectedOnly, DB_LIST_ENT** cursor, DB_LIST_ENT** found, ent& out, short bit,
                 long typeMask, bool& ok) {
    host::detail::ReadNextEntity(
        cursor, found, out,
        [&](const ent& record) {
            return TypeMatches(record.type, typeMask) && (!selectedOnly || sel_bit_is_on(record, bit));
        },
        ok);
}

int get_ent_from_eptr(DB_LIST_ENT* node, ent& out) {
    if (!host::detail::IsLiveNode(node))
        return 1;
    out = *node->eptr;
    return 0;
}

int rewrite_ent(ent& record, int) {
    // The id must match as well as the node, so a record with an altered id is refused.
    if (!host::detail::IsLiveNode(record.eptr) || record.eptr->eptr->id != record.id)
        return 1;
    *record.eptr->eptr = record;
    return 0;
}

int delete_ent(DB_LIST_ENT* node, bool, bool blank, bool, bool* done, bool) {
    if (done)
        *done = false;
    if (!host::detail::IsLiveNode(node))
        return 1;
    // Blanking only marks the node: it stays linked, live and readable. Deleting takes it out of
    // the list, after which a second call returns 1.
    if (blank) {
        node->state |= kNodeBlanked;
    } else {
        Unlink(node);
        node->state |= kNodeDeleted;
        sel_bit_turn_off(*node->eptr, ALIVE_BIT);
        ++TheDatabase().deleted;
    }
    if (done)
        *done = true;
    return 0;
}

bool host::detail::IsLiveNode(const DB_LIST_ENT* node) {
    // The order matters: state may be read only once the address is known to belong to a stored
    // node.
    return IsKnown(node) && (node->state & kNodeDeleted) == 0;
}

std::size_t host::detail::DeletedNodeCount() {
    return TheDatabase().deleted;
}

// Ids start again at 1, and known is emptied along with nodes so that freed addresses are no
// longer recognised.
void host::detail::ResetDatabase() {
    auto& database = TheDatabase();
    database.nodes.clear();
    database.known.clear();
    database.deleted = 0;
    database.nextId = 1;
    db_start = nullptr;
    db_end = nullptr;
}

// List order is the order of insertion; blanked entities are included, deleted ones are not.
std::vector<ent> HostTest::DatabaseEntities() {
    std::vector<ent> entities;
    for (const DB_LIST_ENT* node = db_start; node; node = node->next)
        entities.push_back(*node->eptr);
    return entities;
}

std::size_t HostTest::DeletedEntityCount() {
    return host::detail::DeletedNodeCount();
}

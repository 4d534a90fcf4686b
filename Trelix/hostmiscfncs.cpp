// The host's calling rituals for its database, chains and operations, in one place.
#include "hostmiscfncs.h"

#include "host/HostCoreBase.h"
#include "host/HostCurveSurfGeom.h"
#include "host/HostMill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Entity types that an ordinary lookup reads; the host's mask leaves out operations and associations.
constexpr long kLookupTypeMask = 0x1F1FFF;
// Selection bit that the host leaves on the copies that it transforms.
constexpr int kTransformedCopyBit = 14;
// The host's chain-recorder name of this source: its path in the tree, whatever the build directory.
constexpr const char* kSourceFile = "Trelix/hostmiscfncs.cpp";
// The chain manager's text field, terminator included.
constexpr std::size_t kRequestTextUnits = sizeof(chain_manager_info::text) / sizeof(char16_t);

// A zeroed request for one chain-manager call.
chain_manager_info Request(long opId, std::int16_t mode, std::u16string_view text, CHAIN* chains = nullptr) {
    chain_manager_info request;
    std::memset(&request, 0, sizeof request);
    request.op_idn = static_cast<std::int32_t>(opId);
    request.mode = mode;
    request.chains = chains;
    text = text.substr(0, kRequestTextUnits - 1);
    std::copy(text.begin(), text.end(), request.text);
    return request;
}

// The name in the host's 16-bit characters, code points above the first plane as surrogate pairs; false
// for a value that is no code point.
bool ToUtf16(const std::wstring& name, std::u16string& out) {
    out.clear();
    for (const wchar_t c : name) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code > 0x10FFFF)
            return false;
        if (code < 0x10000) {
            out += static_cast<char16_t>(code);
        } else {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return true;
}

xform_record TransformRecord(const matrix_33& matrix, const HostPoint& point) {
    xform_record transform;
    static_assert(sizeof transform.matrix == sizeof matrix.m);
    std::memcpy(transform.matrix, matrix.m, sizeof transform.matrix);
    transform.offset[0] = point.x;
    transform.offset[1] = point.y;
    transform.offset[2] = point.z;
    return transform;
}

// Stores the transformed copy of the record (which becomes the copy), once xform_setup has been called.
bool StoreTransformedCopy(ent& record, bool deleteSource) {
    DB_LIST_ENT* source = record.eptr;
    bool ok = false;
    xform_store_ent(record, ok, nullptr, true);
    if (!ok)
        return false;
    sel_bit_turn_off(record, kTransformedCopyBit);
    rewrite_ent(record, 0);
    if (deleteSource) {
        bool deleted = false;
        delete_ent(source, true, false, false, &deleted, true);
    }
    return true;
}

double Distance(const p_3d& a, const p_3d& b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Joins the entity to the chain's end or start, in the direction that continues the chain. It is left out
// when it touches neither, or when its end points or the chain's cannot be read.
void JoinToChain(const ent& record, CHAIN* chain) {
    p_3d start{}, end{}, chainStart{}, chainEnd{};
    if (!curve_endpoints(record, start, end) || chain_endpoint(chain, 0, chainStart) != 0 ||
        chain_endpoint(chain, 1, chainEnd) != 0)
        return;
    const double tolerance = nc_tol;
    // An entity joined at the start runs into the chain's start point, so it is reversed when its start
    // lies there.
    if (Distance(chainEnd, start) < tolerance || Distance(chainEnd, end) < tolerance) {
        CHAIN_ENT* last = last_chain_curve(chain);
        add_curve_to_chain(record, Distance(chainEnd, start) < tolerance ? 0 : 1, true, 4, chain, &last, -1);
        return;
    }
    if (Distance(chainStart, start) < tolerance || Distance(chainStart, end) < tolerance) {
        CHAIN_ENT* first = chain->start;
        add_curve_to_chain(record, Distance(chainStart, start) < tolerance ? 1 : 0, false, 4, chain, &first,
                           -1);
    }
}

} // namespace

bool GetEntFromId(long id, ent& out, long association) {
    std::memset(&out, 0, sizeof out);
    if (id == 0 || !db_start)
        return false;
    ent scratch;
    std::memset(&scratch, 0, sizeof scratch);
    DB_LIST_ENT* cursor = db_start;
    DB_LIST_ENT* found = nullptr;
    for (;;) {
        if (out.id == id)
            return true;
        bool ok = false;
        if (association == -1)
            get_raw_ent(false, &cursor, &found, scratch, 1, kLookupTypeMask, ok);
        else
            get_ent_assoc(&cursor, &found, scratch, association, ok);
        if (!ok)
            return false;
        if (scratch.id == id)
            std::memcpy(&out, &scratch, sizeof out);
    }
}

bool ChainsAreEqual(CHAIN* a, CHAIN* b) {
    for (; a; a = a->next, b = b->next) {
        if (!b)
            return false;
        const CHAIN_ENT* entryA = a->start;
        const CHAIN_ENT* entryB = b->start;
        if (entryA && entryB && entryA->rev != entryB->rev)
            return false;
        for (; entryA && entryB; entryA = entryA->next, entryB = entryB->next) {
            if (entryA->e_ptr != entryB->e_ptr)
                return false;
        }
        if (entryA || entryB)
            return false;
    }
    return !b;
}

TpGrpList& GroupList() {
    return TpMainGrpMgr.GetMainGrpList();
}

Host::Tool::TpPartOpList& OpList() {
    return TpMainOpMgr.GetMainOpList();
}

long XformGeo(bool deleteSource, long id, matrix_33& matrix, HostPoint& point, xform_type type) {
    ent record;
    if (!GetEntFromId(id, record, -1))
        return 0;
    xform_setup(TransformRecord(matrix, point), type);
    return StoreTransformedCopy(record, deleteSource) ? record.id : 0;
}

long XformGeo(bool deleteSources, const std::vector<long>& ids, std::vector<long>& newIds, matrix_33& matrix,
              HostPoint& point, xform_type type) {
    newIds.clear();
    if (ids.empty())
        return 1;
    xform_setup(TransformRecord(matrix, point), type);
    long result = 1;
    ent record;
    for (const long id : ids) {
        // What the record holds after a failed store is the host's affair: such an entity gets 0 as well.
        const bool stored = GetEntFromId(id, record, -1) && StoreTransformedCopy(record, deleteSources);
        if (!stored)
            result = 0;
        newIds.push_back(stored ? record.id : 0);
    }
    return result;
}

CHAIN* ChainGeometry(const std::vector<long>& ids, bool reverse) {
    ent record;
    if (ids.empty() || !GetEntFromId(ids[0], record, -1))
        return nullptr;
    CHAIN* chain = nullptr;
    if (RecordBoundaries_Add_Chain(kSourceFile, "ChainGeometry", 474, &chain, false) != 0)
        return nullptr;
    if (add_curve_to_chain(record, 0, true, 4, chain, nullptr, -1) != 0) {
        free_chain(&chain);
        return nullptr;
    }
    for (std::size_t i = 1; i < ids.size() && GetEntFromId(ids[i], record, -1); ++i)
        JoinToChain(record, chain);
    if (reverse)
        reverse_chain(chain);
    return chain;
}

bool AttachChainsToOp(CHAIN* chains, long opId, const std::wstring& name, short chainType) {
    if (!chains)
        return true;
    std::u16string text;
    if (!ToUtf16(name, text) || text.size() >= kRequestTextUnits)
        return false;
    Host::Tool::TpPartOpList& ops = TpMainOpMgr.GetMainOpList();
    if (!ops.OpByID(opId))
        return false;
    chain_manager_info request = Request(opId, CHAIN_MGR_ADD, text, chains);
    bool ok = false;
    chain_manager(request, chainType, ok);
    if (!ok)
        return false;
    // Looked up again: the manager may have changed the list.
    const operation* op = ops.OpByID(opId);
    if (op)
        std::memcpy(&cur_op, op, sizeof cur_op);
    return true;
}

CHAIN* RetrieveChainsFromOp(long opId, short chainType) {
    operation saved;
    std::memcpy(&saved, &cur_op, sizeof saved);
    chain_manager_info request = Request(opId, CHAIN_MGR_FETCH, u"");
    bool ok = false;
    chain_manager(request, chainType, ok);
    std::memcpy(&cur_op, &saved, sizeof cur_op);
    if (!ok) {
        free_chains(&request.chains); // whatever a failed call left behind
        return nullptr;
    }
    return request.chains;
}

void RemoveChainsFromOp(long opId, short chainType) {
    chain_manager_info request = Request(opId, CHAIN_MGR_FETCH, u"Getting all chains");
    bool ok = true;
    chain_manager(request, ALL_CHAIN_TYPES, ok);
    CHAIN* fetched = request.chains;
    if (!fetched)
        return;
    request = Request(opId, CHAIN_MGR_REMOVE, u"Removing chains of given type", fetched);
    chain_manager(request, ALL_CHAIN_TYPES, ok);
    // Adding the fetched chains back after a failed removal would give the operation each of them twice.
    if (!ok || chainType == ALL_CHAIN_TYPES) {
        free_chains(&fetched);
        return;
    }
    for (CHAIN* chain = fetched; chain;) {
        CHAIN* next = chain->next;
        if (chain->type == chainType) {
            free_chain(&chain);
        } else {
            chain->next = nullptr;
            chain->prev = nullptr;
            request = Request(opId, CHAIN_MGR_ADD, u"Removing chains of given type", chain);
            chain_manager(request, chain->type, ok);
            if (!ok)
                free_chain(&chain); // refused, so still ours
        }
        chain = next;
    }
}

bool CallChainManagerMenuOnOp(long opId, short chainType) {
    chain_manager_info request = Request(opId, CHAIN_MGR_INTERACTIVE, u"Chain manager");
    bool ok = false;
    chain_manager(request, chainType, ok);
    free_chains(&request.chains);
    return ok;
}

void ResetDbEnd(DB_LIST_ENT* keep) {
    // A keep that the walk would never meet would empty the database.
    if (keep) {
        const DB_LIST_ENT* node = db_end;
        while (node && node != keep)
            node = node->prev;
        if (!node)
            return;
    }
    for (DB_LIST_ENT* node = db_end; node && node != keep;) {
        DB_LIST_ENT* before = node->prev;
        bool deleted = false;
        delete_ent(node, true, false, false, &deleted, true);
        node = before;
    }
}

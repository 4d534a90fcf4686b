// The host's calling rituals for its database, chains and operations, in one place.
#include "hostmiscfncs.h"

#include "host/HostMill.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Entity types that an ordinary lookup reads; the host's mask leaves out operations and associations.
constexpr long kLookupTypeMask = 0x1F1FFF;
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

// HostMill: the chain manager, the operation manager and the NCI manager.
#pragma once

#include "host/Chain.h"
#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/NciRecord.h"
#include "host/OperationRecord.h"

#include <cstddef>
#include <cstdint>

// Request to the chain manager; zero it before use.
struct chain_manager_info {
    std::int32_t op_idn;    // 0
    std::int16_t mode;      // 4
    unsigned char zero[10]; // 6
    CHAIN* chains;          // 16: given to the manager, or filled by it
    char16_t text[40];      // 24: prompt or title, zero-terminated
};

static_assert(sizeof(chain_manager_info) == 104);
static_assert(offsetof(chain_manager_info, mode) == 4 && offsetof(chain_manager_info, chains) == 16);
static_assert(offsetof(chain_manager_info, text) == 24);

// Chain-manager modes.
constexpr std::int16_t CHAIN_MGR_INTERACTIVE = 0; // the user edits the operation's chains
constexpr std::int16_t CHAIN_MGR_ADD = 1;         // the request's chains join the operation, with the type
constexpr std::int16_t CHAIN_MGR_REMOVE = 2;      // the operation's chains of the type are removed and freed
constexpr std::int16_t CHAIN_MGR_FETCH = 10;      // copies of the operation's chains of the type

// The manager takes over the chains it adds and hands out new lists that the caller owns. After adding,
// removing or fetching it leaves the operation's record, as the operation list holds it, in cur_op. ok is
// false (cur_op untouched) for an operation that does not exist, an unknown mode, or a cancelled
// interactive session.
HOST_API void chain_manager(chain_manager_info& request, short chainType, bool& ok);

// Operation-manager mode that edits the operation's parameters.
constexpr int OP_MGR_EDIT_PARAMETERS = 3;
// Runs the operation manager on the record's operation. The stand-in carries out no mode of its own: it
// answers ok for an operation of the operation list, with *node (when node is not null) set to the
// operation's database node, and leaves record and list unchanged. ok false for a null record or an
// operation the list does not hold.
HOST_API void operation_manager(operation* record, int mode, DB_LIST_ENT** node, bool& ok);

// NCI-manager mode that regenerates the operation's NCI data.
constexpr int NCI_MGR_REGENERATE = 8;
// Runs the NCI manager on the operation. The stand-in writes no NCI data: it answers ok for an operation of
// the operation list, sets count to the number of NCI records written (0) and leaves `record` unchanged.
// ok false (count unchanged) for an operation the list does not hold.
HOST_API void nci_manager(long opId, int mode, nci_bin& record, std::int64_t& count, bool& ok);

// A record buffer of the NC kind that the host owns (kept until the reset; the same buffer again while
// the record size is the same): count comes back as the number of records it holds, HostTest's NC
// buffer size. `kind` and the count given are ignored; ok false (null, 0) for a record size below 1.
HOST_API void alloc_nc(int kind, long recordSize, void*& buffer, long& count, bool& ok);

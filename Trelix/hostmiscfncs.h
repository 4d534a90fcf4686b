// Helpers for the host's entity database, its chains and its operations. They work directly on the
// host's records and globals, on the host's thread, and keep nothing between calls. Failures come back
// as false, null or 0; nothing is shown or thrown.
#pragma once

#include "profile/TrelixApi.h"

#include "host/HostCore.h"

#include <string>
#include <vector>

// Finds the stored entity with this id by walking the database from its start; the first match wins.
// With association -1 among the ordinary entities, otherwise among the association entities of the
// operation with that id. `out` is all zero when nothing is found; id 0 is never looked up.
TRELIX_API bool GetEntFromId(long id, ent& out, long association);

// Whether the two chain lists hold the same chains in the same order: each pair with the same entities
// in the same order, and the same direction on their first entries. Two chains without entries are equal;
// a chain without entries equals no other.
TRELIX_API bool ChainsAreEqual(CHAIN* a, CHAIN* b);

// The host's main group list and main operation list.
TRELIX_API TpGrpList& GroupList();
TRELIX_API Host::Tool::TpPartOpList& OpList();

// Stores a copy of the entity moved by matrix * p + point, with selection bit 14 off, and deletes the
// source when asked. The id of the copy, or 0 when the id is 0 or unreadable or the host cannot
// transform the entity.
TRELIX_API long XformGeo(bool deleteSource, long id, matrix_33& matrix, HostPoint& point, xform_type type);
// The same for each id in order: newIds gets one entry per id, the copy's id or 0 for an id that could not
// be read or transformed. 1 when every entity was transformed (also for no ids), else 0.
TRELIX_API long XformGeo(bool deleteSources, const std::vector<long>& ids, std::vector<long>& newIds,
                         matrix_33& matrix, HostPoint& point, xform_type type);

// One chain through the entities, in the order given: each joins the chain's end or start (within nc_tol,
// end first) in the direction that continues it; one that touches neither end is left out, and an
// unreadable id ends the chain. Null when there are no ids, the first is unreadable or the chain cannot
// be made. The caller frees the chain with free_chain.
TRELIX_API CHAIN* ChainGeometry(const std::vector<long>& ids, bool reverse);

// Hands the chain list to the host's chain manager, which adds it to the operation with the chain type
// (255: each chain keeps its own) and owns it from then on; the operation's record becomes cur_op. A
// null list is nothing to attach and gives true. On false (an unknown operation, a name of 40 or more
// UTF-16 units, or the manager refusing) the chains stay the caller's and cur_op is unchanged.
TRELIX_API bool AttachChainsToOp(CHAIN* chains, long opId, const std::wstring& name, short chainType);

// Copies of the operation's chains of the type (255: all), which the caller owns and frees with
// free_chains, or null when there are none or the manager fails. cur_op is kept.
TRELIX_API CHAIN* RetrieveChainsFromOp(long opId, short chainType);

// Takes the operation's chains of the type (255: all) away; the chains of other types stay, in their
// order.
TRELIX_API void RemoveChainsFromOp(long opId, short chainType);

// Opens the host's interactive chain manager on the operation; the manager's result. What the session
// leaves in the request is freed.
TRELIX_API bool CallChainManagerMenuOnOp(long opId, short chainType);

// Deletes every entity stored after keep, walking back from db_end; a null keep deletes all. A keep that
// is not met on that walk (deleted, or no node of this database) deletes nothing.
TRELIX_API void ResetDbEnd(DB_LIST_ENT* keep);

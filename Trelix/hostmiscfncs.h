// Helpers for the host's entity database, its chains and its operations. They work directly on the
// host's records and globals, on the host's thread, and keep nothing between calls. Failures come back
// as false, null or 0; nothing is shown or thrown.
#pragma once

#include "profile/TrelixApi.h"

#include "host/HostCore.h"

#include <string>

// Finds the stored entity with this id by walking the database from its start; the first match wins.
// With association -1 among the ordinary entities, otherwise among the association entities of the
// operation with that id. `out` is all zero when nothing is found; id 0 is never looked up.
TRELIX_API bool GetEntFromId(long id, ent& out, long association);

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

// Internal: state shared between the parts of the host stand-in, and what the test control resets.
#pragma once

#include "host/Chain.h"
#include "host/Entity.h"
#include "host/HostTestControl.h"

#include <cstddef>
#include <functional>

namespace host::detail {

// Fault injection: true when the test control scripted this call to fail now. Counts the call.
bool ShouldFail(HostTest::HostCall call);
void ResetFaults();

// Stores the record as a new entity with the next id (no fault injection); updates its id and node.
DB_LIST_ENT* InsertEntity(ent& record);
bool IsLiveNode(const DB_LIST_ENT* node);
// The database walk shared by the entity readers: the first live entity from *cursor on that is wanted;
// *found becomes its node and *cursor the node after it (both null, ok false, when there is none).
void ReadNextEntity(DB_LIST_ENT** cursor, DB_LIST_ENT** found, ent& out,
                    const std::function<bool(const ent&)>& wanted, bool& ok);
std::size_t DeletedNodeCount();
void ResetDatabase();

// Chains the host made and has not freed.
void TrackChain(CHAIN* chain);
bool IsLiveChain(const CHAIN* chain);
std::size_t LiveChainCount();
CHAIN* NewChain(short type);
void AppendEntry(CHAIN* chain, DB_LIST_ENT* node, short rev);
// Frees every chain still tracked.
void ResetChains();

// Spline evaluation without fault injection: false for a record that is not a well-formed spline.
bool SplinePoint(const ent& record, double t, p_3d& point);

void ResetNcBuffers();
void ResetChainNodeArrays();
void ResetCopiousData();
void ResetChainManager();
void ResetPicks();
void ResetSelectionBitsCalls();
// A manager call on the operation as it stands now, with the current resource handle.
HostTest::ManagerCall ManagerCallOn(long opId, int mode);
void ResetOperationManager();
void ResetNciManager();
void ResetMainFrame();
void ResetGlobals();
void ResetGroups();
void ResetXform();
// Trim arrays and the record of surface projections.
void ResetSurfaces();

} // namespace host::detail

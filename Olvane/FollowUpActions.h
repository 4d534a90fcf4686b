// The actions that an entry carries out for the host once cur_op names a current add-in. Each stores the
// converted record first, so that the host's managers see the new add-in and entry names.
#pragma once

// Writes cur_op into the operation's entity record in the database and the operation list.
void StoreCurrentOp();

// Stores the operation, then has the host's NCI manager regenerate its toolpath data.
void RegenOpNci();

// Stores the operation, lets the user pick solids, surfaces or polygon meshes and ties each picked entity
// to the operation with an association entity.
void SelectSolidsForOp();

// Lets the user pick the operation's outline chains in the host's chain manager, stores the operation and
// attaches its outline chains anew.
void TransferOutlineChains();

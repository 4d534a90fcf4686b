// The entries that old additive operations name, through which the host calls Olvane. Each but m_version
// takes no argument, and every one answers 0 but m_version.
#pragma once

#include "OlvaneApi.h"

extern "C" {

// Shows the identification box.
OLVANE_API int m_main();
// Version handshake: the host's version when it lies in 2300..2399, 2300 otherwise.
OLVANE_API int m_version(int hostVersion);

// Parameter entries: after a conversion, the host's operation manager edits the parameters.
OLVANE_API int OpMgrPrmHook();
OLVANE_API int BKOpMgrPrmHook();
OLVANE_API int WAOpMgrPrmHook();
// Regeneration entries: after a conversion, the operation's NCI data is regenerated.
OLVANE_API int RegenNciHook();
OLVANE_API int BKRegenNciHook();
OLVANE_API int WARegenNciHook();
// Geometry entry: after a conversion, the user picks the solids, surfaces or meshes.
OLVANE_API int OpMgrGeomHook();
// Outline geometry entry: after a conversion, the user picks the outline chains.
OLVANE_API int OpMgrGeomOutlHook();
}

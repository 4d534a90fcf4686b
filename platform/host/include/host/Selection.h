// HostCore: letting the user pick entities.
#pragma once

#include "host/Entity.h"
#include "host/HostApi.h"
#include "host/UtArray.h"

// How a pick treats entities selected before it.
enum HOST_PRESEL : int {
    HOST_PRESEL_IGNORE = 0,
};

// Prompts the user to pick entities whose type has a bit in typeMask and appends their nodes to `picked`.
// ok is false when the user cancels.
HOST_API void SelectEnts(const wchar_t* prompt, long typeMask, bool& ok, HOST_PRESEL preselection,
                         HostGaf::UtArray<DB_LIST_ENT*>& picked, bool allowMany);
// Removes the prompt from the host's prompt area.
HOST_API void clearprompt();

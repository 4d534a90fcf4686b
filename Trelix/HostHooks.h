// The add-in hooks through which the host talks to Trelix directly.
#pragma once

#include "profile/TrelixApi.h"

// Version handshake: the host's version when it lies in 2300..2399, 2300 otherwise.
extern "C" TRELIX_API int m_version(int hostVersion);

namespace Trelix {
// Host event hook; writes a debug text for HOSTEVENT_DB_INIT and always returns 0.
TRELIX_API int m_notify(int event);
} // namespace Trelix

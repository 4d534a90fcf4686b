// Marks Olvane's entries. They are exported, and calls to them from inside Olvane bind to Olvane's own
// definitions (protected visibility): Trelix, loaded beside it, exports an m_version of its own.
#pragma once

#define OLVANE_API __attribute__((visibility("protected")))

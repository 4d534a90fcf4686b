// Ids of Olvane's string-table entries.
#pragma once

#include "win/Windows.h"

constexpr UINT IDS_OLVANE_TOOLTIP = 1;
constexpr UINT IDS_CONVERSION_PROMPT = 2;
constexpr UINT IDS_CONVERSION_CAPTION = 3;
constexpr UINT IDS_CONVERSION_FAILED = 4;

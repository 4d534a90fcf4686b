// Ids of Trelix's string-table entries.
#pragma once

#include "win/Windows.h"

constexpr UINT IDS_UNEXPECTED_ERROR = 13;
constexpr UINT IDS_ERROR_MESSAGE_CAPTION = 14;

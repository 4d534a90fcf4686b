// The "%f" text form of a number, as the entities' text dumps write it.
#pragma once

#include "profile/TrelixApi.h"

#include <string>

// Fixed-point, six decimals, no exponent, a minus sign also for negative zero: -2.5 is "-2.500000".
// NaN and infinities are written as the C library writes them ("nan", "-nan", "inf", "-inf"). The
// decimal point is "." whatever the process locale.
TRELIX_API std::wstring FormatFixed(double value);

// Level and colour pass from one entity to another only when set: a negative value means unset.
#pragma once

#include "profile/BaseEnt.h"

// Takes the source's level and its colour, each only when it is not negative.
inline void TakeSetLevelAndColour(BaseEnt& target, const BaseEnt& source) {
    if (source.m_level >= 0) {
        target.m_level = source.m_level;
    }
    if (source.m_color >= 0) {
        target.m_color = source.m_color;
    }
}

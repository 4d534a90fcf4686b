// Root of the profile entities: the host level and colour that every entity carries.
// A negative value means unset (CopyFrom takes only values that are not negative).
#pragma once

#include "profile/TrelixApi.h"

#include <cstdint>

class TRELIX_API BaseEnt {
public:
    std::int32_t m_level;
    std::int32_t m_color;

    // Pure, with a body: the root is abstract and only its kinds are ever made.
    virtual ~BaseEnt() = 0;

protected:
    // The defaults of a new entity: level 1, colour 10.
    explicit BaseEnt(std::int32_t level = 1, std::int32_t color = 10) : m_level(level), m_color(color) {}
    BaseEnt(const BaseEnt&) = default;
    BaseEnt& operator=(const BaseEnt&) = default;
};

static_assert(sizeof(BaseEnt) == 16, "virtual table pointer, level, colour");

// An ordered list of points, a plain value. m_flag is carried for outside callers: false in every
// list the system builds.
#pragma once

#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

#include <vector>

class TRELIX_API PointList {
public:
    bool m_flag = false;
    std::vector<VectorEnt> m_points;

    PointList() = default;
    PointList(const PointList&) = default;
    PointList(PointList&&) noexcept = default;
    PointList& operator=(const PointList&) = default;
    PointList& operator=(PointList&&) noexcept = default;
    ~PointList();

    void push_back(const VectorEnt& point);
};

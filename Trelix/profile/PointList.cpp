/*
 * Appends copies of points in call order and leaves m_flag untouched.
 */
#include "profile/PointList.h"

PointList::~PointList() = default;

void PointList::push_back(const VectorEnt& point) {
    m_points.push_back(point);
}

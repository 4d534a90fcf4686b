// An ordered list of surface points, with the surface and index it belongs to and its extreme points per
// axis (as FindMinMaxPts last found them).
#pragma once

#include "pelo/PeloApi.h"
#include "pelo/SurfacePoint.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PELO_API SurfacePointList {
public:
    using iterator = std::vector<SurfacePoint>::iterator;
    using const_iterator = std::vector<SurfacePoint>::const_iterator;

    SurfacePointList() = default;
    SurfacePointList(ISurface* owner, std::int64_t index) : m_surface(owner), m_index(index) {}
    // The points are copied as they are: their owning list stays the source until SetPointListInPoints.
    SurfacePointList(const SurfacePointList&) = default;
    SurfacePointList& operator=(const SurfacePointList&) = default;
    virtual ~SurfacePointList() = default;

    void push_back(const SurfacePoint& point) { m_points.push_back(point); }
    void resize(std::size_t count) { m_points.resize(count); }
    void clear() { m_points.clear(); }
    std::size_t size() const { return m_points.size(); }
    bool empty() const { return m_points.empty(); }
    iterator begin() { return m_points.begin(); }
    iterator end() { return m_points.end(); }
    const_iterator begin() const { return m_points.begin(); }
    const_iterator end() const { return m_points.end(); }
    SurfacePoint& operator[](std::size_t i) { return m_points[i]; }
    const SurfacePoint& operator[](std::size_t i) const { return m_points[i]; }

    ISurface* Surface() const { return m_surface; }
    std::int64_t Index() const { return m_index; }

    // Makes this list the owning list of each of its points.
    void SetPointListInPoints();
    // Finds, per axis, the first point with the smallest and the first with the largest coordinate. An
    // empty list has minima at +DBL_MAX and maxima at -DBL_MAX, so that it lowers or raises no bound.
    void FindMinMaxPts();
    // Axis 0, 1 or 2; other values read axis 2.
    const SurfacePoint& MinPt(int axis) const { return m_minPts[Axis(axis)]; }
    const SurfacePoint& MaxPt(int axis) const { return m_maxPts[Axis(axis)]; }

private:
    static int Axis(int axis) { return axis < 0 ? 0 : axis > 2 ? 2 : axis; }

    std::vector<SurfacePoint> m_points;
    ISurface* m_surface = nullptr;
    std::int64_t m_index = 0;
    SurfacePoint m_minPts[3];
    SurfacePoint m_maxPts[3];
};

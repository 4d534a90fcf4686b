// The plane z = 0 with (u, v) as (x, y), over [0, 2] x [0, 1]: a surface whose every answer is known.
#pragma once

#include "pelo/ISurface.h"

class FlatTestSurface : public ISurface {
public:
    FlatTestSurface() : ISurface(0.01) {
        m_minUV = UVPoint(0, 0);
        m_maxUV = UVPoint(2, 1);
        m_cloudResolution = 3;
        // Steps 1.0 and 0.5 span [0, 2] x [0, 1] only at resolution 3. The point for (i, j) is at
        // index 3 * i + j, so index 5 is (1, 1).
        for (std::uint64_t i = 0; i < m_cloudResolution; ++i) {
            for (std::uint64_t j = 0; j < m_cloudResolution; ++j)
                m_worldCloud.push_back(At(i * 1.0, j * 0.5));
        }
        m_viewCloud = m_worldCloud;
        SurfacePointList rectangle(this, 0);
        // The first corner is repeated at the end to close the outline: five points make four
        // edges.
        for (const auto& [u, v] : {std::pair{0.0, 0.0}, {2.0, 0.0}, {2.0, 1.0}, {0.0, 1.0}, {0.0, 0.0}})
            rectangle.push_back(At(u, v));
        rectangle.SetPointListInPoints();
        m_worldBoundaries.push_back(rectangle);
        m_viewBoundaries = m_worldBoundaries;
        InitParaBoundaryProfileList();
    }

    // Leaves all data to the base class; the plane's cloud and boundaries are not built here.
    explicit FlatTestSurface(const ISurface* other) : ISurface(other) {}

    // Does not limit the parameters, so tests can make points outside the rectangle, such as At(3,
    // 0).
    SurfacePoint At(double u, double v) {
        SurfacePoint p(this);
        p.m_point = {u, v, 0};
        p.m_uv = UVPoint(u, v);
        return p;
    }

    // Each axis gets the whole corner as its extreme point, so a box corner put together axis by
    // axis comes out as lo or hi. The flag selects the world or the view set and leaves the other
    // unchanged.
    void SetExtremes(const VectorEnt& lo, const VectorEnt& hi, bool world) {
        for (int axis = 0; axis < 3; ++axis) {
            (world ? m_worldMinPts : m_viewMinPts)[axis].m_point = lo;
            (world ? m_worldMaxPts : m_viewMaxPts)[axis].m_point = hi;
        }
    }

    using ISurface::LimitU;
    using ISurface::LimitV;

    bool Defined() const override { return true; }
    bool Trimmed() const override { return false; }
    bool OuterTrimmed() const override { return false; }
    bool Flat() const override { return true; }
    bool CalcPoint(double u, double v, VectorEnt& point) const override {
        point = {u, v, 0};
        return true;
    }
    // Fails beyond u = 2, without touching normal, to give tests an owner that cannot evaluate.
    // Negative u and any v still succeed.
    bool CalcNormal(double u, double, VectorEnt& normal) const override {
        if (u > 2)
            return false;
        normal = {0, 0, 1};
        return true;
    }
    void CalcBoundingBox() override {}
    void GetUVConstSurfaceEdges(std::vector<SurfacePointList>&) const override {}
    ProjectionStatus CalcProjectedPoint(const VectorEnt&, const UVPoint&, bool, bool, bool, bool, double,
                                        double, SurfacePoint&) const override {
        return PROJECTION_NONE;
    }
};

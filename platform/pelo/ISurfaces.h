// The Pelo library's interface of a set of surfaces that answers projections as one surface. It has no
// virtual destructor: a set is destroyed through this class, and derived sets add no data.
#pragma once

#include "gte/Matrix.h"
#include "pelo/ISurface.h"
#include "pelo/PeloApi.h"
#include "pelo/PeloEnums.h"
#include "pelo/SurfacePoint.h"
#include "pelo/UVPoint.h"
#include "profile/VectorEnt.h"

#include <cstdint>
#include <memory>
#include <vector>

class PELO_API ISurfaces {
public:
    ISurfaces();
    ISurfaces(const ISurfaces&);
    ISurfaces& operator=(const ISurfaces&);
    ~ISurfaces();

    virtual std::unique_ptr<ISurfaces> CopySurfaces() = 0;
    virtual std::unique_ptr<ISurfaces> CopySurfaces(const std::vector<std::uint64_t>& indices) = 0;
    virtual ProjectionStatus CalcProjectedPoint(const VectorEnt& point, double maxDistance,
                                                double edgeTolerance, SurfacePoint& out) const = 0;
    // Not const, unlike the overload without useLast, so an implementation may update m_lastIndex
    // and m_lastUV here. The flag is a reference and can be changed for the caller.
    virtual ProjectionStatus CalcProjectedPoint(const VectorEnt& point, double maxDistance,
                                                double edgeTolerance, SurfacePoint& out, bool& useLast) = 0;
    virtual ProjectionStatus CalcViewProjectedPoint(const VectorEnt& point, SurfacePoint& out,
                                                    bool& useGivenUV) = 0;
    virtual ProjectionStatus CalcClosestPoint(const VectorEnt& point, double maxDistance,
                                              double edgeTolerance, SurfacePoint& out) const = 0;

    std::uint64_t size() const { return m_surfaces.size(); }
    // The set becomes a co-owner of the surface. An empty pointer is stored as it is and counts in
    // size().
    void push_back(std::shared_ptr<ISurface> surface) { m_surfaces.push_back(std::move(surface)); }

protected:
    // Copying a set copies these pointers, not the surfaces, so a change made to a surface through
    // one set shows in the other.
    std::vector<std::shared_ptr<ISurface>> m_surfaces;
    // Starts at 0, which is an index into m_surfaces only once a surface has been added.
    std::uint64_t m_lastIndex = 0;
    UVPoint m_lastUV;
    // Starts as the identity; size() and push_back() leave it alone.
    gte::Matrix<3, 3, double> m_viewMatrix = gte::Matrix<3, 3, double>::Identity();
    double m_tolerance = 0.0;
};

// The Pelo library's surface interface. A surface is sampled as a point cloud and as boundary lists; its
// extreme points give its bounding box. "World" members serve while the view matrix is the identity
// (IsInWorldCoordinates), "view" members otherwise.
#pragma once

#include "gte/Matrix.h"
#include "pelo/PeloApi.h"
#include "pelo/PeloEnums.h"
#include "pelo/ProfileList.h"
#include "pelo/SurfacePoint.h"
#include "pelo/SurfacePointList.h"
#include "pelo/UVPoint.h"
#include "profile/VectorEnt.h"

#include <cstdint>
#include <vector>

class PELO_API ISurface {
public:
    explicit ISurface(double chordTolerance);
    // Copies every member of the other surface (a default surface for null); the points keep their owner.
    explicit ISurface(const ISurface* other);
    virtual ~ISurface();

    virtual bool Defined() const = 0;
    virtual bool Trimmed() const = 0;
    virtual bool OuterTrimmed() const = 0;
    virtual bool Flat() const = 0;
    virtual bool CalcPoint(double u, double v, VectorEnt& point) const = 0;
    virtual bool CalcNormal(double u, double v, VectorEnt& normal) const = 0;
    virtual void CalcBoundingBox() = 0;
    virtual void GetUVConstSurfaceEdges(std::vector<SurfacePointList>& edges) const = 0;
    virtual ProjectionStatus CalcProjectedPoint(const VectorEnt& point, const UVPoint& startUV,
                                                bool useGivenUV, bool closest, bool kernelFlag,
                                                bool useBaseSurf, double maxDistance, double edgeTolerance,
                                                SurfacePoint& out) const = 0;

    double MinU() const { return m_minUV.u; }
    double MaxU() const { return m_maxUV.u; }
    double MinV() const { return m_minUV.v; }
    double MaxV() const { return m_maxUV.v; }

    // The corners of the bounding box: per axis the coordinate of that axis's extreme point, from the world
    // extremes when `world` is set, from the view extremes otherwise.
    SurfacePoint MinPt(bool world) const;
    SurfacePoint MaxPt(bool world) const;

    bool IsInWorldCoordinates() const;
    const SurfacePointList& GetPointCloud(bool world) const { return world ? m_worldCloud : m_viewCloud; }
    // The cloud point (world or view cloud) nearest to the point; the first wins a tie. A point owned by
    // this surface at UV (0, 0) when the cloud is empty.
    SurfacePoint FindClosestCloudPointTo(const VectorEnt& point, bool world) const;
    // The nearest point of the world boundaries, on their segments in space, with its UV interpolated.
    // True when there is one within edgeTolerance; distance is set to its distance either way.
    bool CalcClosestEdgePoint3D(const VectorEnt& point, EdgePointStatus status, SurfacePoint& out,
                                double& distance, double edgeTolerance) const;
    // The same on the view boundaries, measured in x and y only.
    bool CalcClosestEdgePoint2D(const VectorEnt& point, SurfacePoint& out, double edgeTolerance) const;
    void UpdateViewMatrix(const gte::Matrix<3, 3, double>& matrix) { m_viewMatrix = matrix; }

    const std::vector<SurfacePointList>& WorldBoundaries() const { return m_worldBoundaries; }
    const std::vector<SurfacePointList>& ViewBoundaries() const { return m_viewBoundaries; }
    // The world boundaries in the parameter plane, one profile of lines (u, v, 0) per boundary list.
    const ProfileList& ParaBoundaryProfiles() const { return m_paraBoundaryProfiles; }

protected:
    // Builds the parameter-plane profiles from the world boundaries.
    void InitParaBoundaryProfileList();
    double LimitU(double u) const;
    double LimitV(double v) const;

    UVPoint m_minUV;
    UVPoint m_maxUV;
    double m_chordTolerance = 0.0;
    gte::Matrix<3, 3, double> m_viewMatrix = gte::Matrix<3, 3, double>::Identity();
    std::uint64_t m_cloudResolution;
    std::vector<SurfacePointList> m_worldBoundaries;
    std::vector<SurfacePointList> m_viewBoundaries;
    SurfacePointList m_worldCloud;
    SurfacePointList m_viewCloud;
    SurfacePoint m_worldMinPts[3];
    SurfacePoint m_worldMaxPts[3];
    SurfacePoint m_viewMinPts[3];
    SurfacePoint m_viewMaxPts[3];
    ProfileList m_paraBoundaryProfiles;
};

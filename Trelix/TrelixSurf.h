// A host surface entity behind the Pelo library's surface interface. The adapter keeps whole copies of the
// surface's entity record (and of its base surface's, for a trimmed surface) and asks the host's surface
// kernel for every evaluation and projection. The host entity outlives the adapter: destroying an adapter
// leaves the database alone.
#pragma once

#include "host/Entity.h"
#include "host/HostGeometry.h"
#include "pelo/ISurface.h"
#include "profile/TrelixApi.h"
#include "profile/VectorEnt.h"

#include <cstdint>
#include <vector>

class TRELIX_API TrelixSurf : public ISurface {
public:
    // A record of another type than a surface gives an undefined adapter without cloud or boundaries.
    TrelixSurf(const ent& surface, double chordTolerance, std::int16_t view);
    // The copy refers to the same host entity; its points belong to the copy, nothing is re-evaluated.
    TrelixSurf(const TrelixSurf& other);
    TrelixSurf& operator=(const TrelixSurf& other);
    ~TrelixSurf() override;

    bool Defined() const override;
    bool Trimmed() const override;
    bool OuterTrimmed() const override;
    bool Flat() const override;
    // (0, 0, 0) and false when the host cannot evaluate there.
    bool CalcPoint(double u, double v, VectorEnt& point) const override;
    // (0, 0, 1) and false when the host cannot evaluate there; (0, 0, 0) where the surface degenerates.
    bool CalcNormal(double u, double v, VectorEnt& normal) const override;
    void CalcBoundingBox() override;
    void GetUVConstSurfaceEdges(std::vector<SurfacePointList>& edges) const override;
    ProjectionStatus CalcProjectedPoint(const VectorEnt& point, const UVPoint& startUV, bool useGivenUV,
                                        bool closest, bool kernelFlag, bool useBaseSurf, double maxDistance,
                                        double edgeTolerance, SurfacePoint& out) const override;

    long EntId() const;
    DB_LIST_ENT* EntPtr() const;
    ent& SurfEnt();
    const ent& SurfEnt() const;
    std::int16_t ViewNumber() const;
    // Throws the text "Cannot find base surface" for a surface that is not trimmed.
    TrelixSurf GetBaseSurf();
    // Refines one extreme point (axis 0 to 2; others are clamped) over the whole rectangle.
    void FindMinMaxPoint(int axis, MinMax kind);
    void ClearSelBit();
    void ClearEntitySelBit() const;
    void DeleteOrBlankSurfaceEnt(bool blank);
    void UpdateViewNumber(std::int16_t view);
    bool AsTransformed(const HostPoint& from, const HostPoint& to, std::int16_t fromView,
                       std::int16_t toView);
    TrelixSurf Transform(const HostPoint& from, const HostPoint& to, long fromView, long toView,
                         std::uint8_t colour, int level, bool flag, bool& ok) const;
    TrelixSurf Copy() const;
    void DrawPolyLine(std::uint8_t colour, int level) const;

protected:
    bool GetProjectedPointFromCADKernel(bool closest, bool kernelFlag, const VectorEnt& point,
                                        const UVPoint& start, SurfacePoint& out, double maxDistance,
                                        bool useBaseSurf) const;
    void InitPointCloud();
    void InitTrimBoundaries();
    void GetTrimBoundariesFromSurface();
    void MakeUntrimmedOuterBdry();
    void AddUntrimmedBdry(UVStart edge, double tolerance, SurfacePointList& list) const;
    void AddBdrySegment(double start, double end, double constant, UVStart edge, double tolerance,
                        SurfacePointList& list) const;
    void FindMinMaxPoint(int axis, MinMax kind, SurfacePoint& out, const UVPoint& lo,
                         const UVPoint& hi) const;
    void EvalSurf(double walking, double constant, UVStart edge, SurfacePoint& out) const;

private:
    TRELIX_LOCAL void WalkEdge(UVStart edge, double tolerance, SurfacePointList& list) const;
    TRELIX_LOCAL void RefineSegment(double start, double end, double constant, UVStart edge, double tolerance,
                                    SurfacePointList& list, int depth) const;
    // Points and lists copied from the source's base are made this adapter's own.
    TRELIX_LOCAL void TakeOverPoints(const TrelixSurf& source);

    ent m_surfEnt;
    ent m_baseSurfEnt;
    std::int16_t m_viewNumber = 0;
};

// Evaluation and projection on a host surface record, without an adapter. Failures leave the outputs zero
// (except where the host wrote them: ProjectPointOntoSurface).
TRELIX_API bool CalcSurfacePoint(const surf_type& surface, double u, double v, HostPoint& point);
TRELIX_API bool CalcSurfaceNormal(const surf_type& surface, double u, double v, HostPoint& normal);
// True when the host projects the point and the projection lies within maxDistance (or 1e-8 beyond it).
TRELIX_API bool ProjectPointOntoSurface(const surf_type& surface, std::int16_t view, bool kernelFlag,
                                        const HostPoint& point, const p_2d& startUV, p_2d& uv,
                                        HostPoint& projected, double maxDistance);

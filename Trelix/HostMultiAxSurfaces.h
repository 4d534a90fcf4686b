// A set of adapted host surfaces that answers projections as if it were one surface. The members are
// shared with the set's copies and any other owner; the set adds no data to its base, which has no virtual
// destructor.
#pragma once

#include "TrelixSurf.h"

#include "pelo/ISurfaces.h"
#include "profile/TrelixApi.h"

#include <cstdint>
#include <memory>
#include <vector>

class TRELIX_API HostMultiAxSurfaces : public ISurfaces {
public:
    // The tolerance is the host's curve_chord_dev.
    HostMultiAxSurfaces();
    HostMultiAxSurfaces(const HostMultiAxSurfaces& other);
    HostMultiAxSurfaces& operator=(const HostMultiAxSurfaces& other);
    ~HostMultiAxSurfaces();

    std::unique_ptr<ISurfaces> CopySurfaces() override;
    // The members at the indices, in their order; indices past the end are skipped.
    std::unique_ptr<ISurfaces> CopySurfaces(const std::vector<std::uint64_t>& indices) override;
    // The first member that accepts the point.
    ProjectionStatus CalcProjectedPoint(const VectorEnt& point, double maxDistance, double edgeTolerance,
                                        SurfacePoint& out) const override;
    // The remembered member first (when useLast is set), then every member in order; a hit is remembered.
    ProjectionStatus CalcProjectedPoint(const VectorEnt& point, double maxDistance, double edgeTolerance,
                                        SurfacePoint& out, bool& useLast) override;
    // Along the view onto every member; the hit nearest to the point wins.
    ProjectionStatus CalcViewProjectedPoint(const VectorEnt& point, SurfacePoint& out,
                                            bool& useGivenUV) override;
    // The nearest hit over all members; the first wins a tie.
    ProjectionStatus CalcClosestPoint(const VectorEnt& point, double maxDistance, double edgeTolerance,
                                      SurfacePoint& out) const override;

    // Clears the selection bit of each member's host entity, then repaints. Members that are not host
    // surface adapters have no entity and are passed over.
    void ClearSelBits() const;
};

// The facet walk shared by circular and elliptical arcs: how many facets a chord tolerance needs on a
// radius, and the polar angles from the start to the end of the arc, advanced by repeated addition of one
// step.
#pragma once

#include "profile/NormalizeAngle.h"
#include "profile/detail/GeomTolerance.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// Most facets one discretisation makes (a quarter million points, about 6 MB). A tolerance that would
// need more gets this many, and the discretiser reports false: the tolerance is not met.
inline constexpr std::int64_t kMaxFacets = std::int64_t{1} << 18;

struct FacetCount {
    std::int64_t count; // at most kMaxFacets
    bool capped;        // the tolerance asked for more than kMaxFacets
};

// |sweep / (2 halfAngle)| truncated toward zero to a 32-bit integer, plus 1. A quotient that is NaN,
// infinite or outside the 32-bit range truncates to the smallest 32-bit integer, so the count is below 2.
FacetCount CountFacets(double sweep, double halfAngle);

// Where the walk from start in steps of step stops: end is NormalizeAngle(start + sweep), carried past
// the start in the direction of travel; a full turn ends one turn on.
double PlaceFacetEnd(double start, double end, double sweep, double step);

// Calls visit(theta) for theta = start, start + step, (start + step) + step, ..., each sum snapped onto
// end when within kScalarTol of it, until theta has passed end. Besides the count + 1 angles of a
// normal walk it allows the few steps by which end's quarter-turn snap may lie beyond start + sweep;
// that bound stops a walk whose start angle never passed NormalizeAngle (so large that adding a step
// leaves it unchanged) instead of letting it run forever.
template <class Visit>
void WalkFacetAngles(double start, double end, double step, std::int64_t count, Visit&& visit) {
    const double snapSteps = std::min(std::ceil(kQuarterTurnSnap / std::fabs(step)), double(kMaxFacets));
    const std::int64_t maxVisits = count + 2 + static_cast<std::int64_t>(snapSteps);
    double theta = start;
    for (std::int64_t visits = 0; visits < maxVisits; ++visits) {
        visit(theta);
        theta += step;
        if (std::fabs(theta - end) < kScalarTol) {
            theta = end;
        }
        const bool more = std::fabs(theta - end) < kScalarTol || (step > 0.0 && theta <= end) ||
                          (step < 0.0 && theta >= end);
        if (!more) {
            return;
        }
    }
}

// Walks the facet angles of the arc of the sweep from start for the chord tolerance on a circle of the
// radius: the half angle acos((radius - tol) / radius) of a chord whose sagitta is the tolerance gives
// the count, the end is NormalizeAngle(start + sweep, false, keepFullTurn) placed by PlaceFacetEnd.
// False, visiting nothing, when the whole arc lies within the tolerance of its one chord; capped tells
// whether the count had to be capped at kMaxFacets.
template <class Visit>
bool WalkFacets(double start, double sweep, double radius, double chordTol, bool keepFullTurn, bool& capped,
                Visit&& visit) {
    const FacetCount facets = CountFacets(sweep, std::acos((radius - chordTol) / radius));
    capped = facets.capped;
    if (facets.count < 2 || std::fabs(chordTol - radius) < kScalarTol || chordTol > radius) {
        return false;
    }
    const double step = sweep / static_cast<double>(facets.count);
    const double end = PlaceFacetEnd(start, NormalizeAngle(start + sweep, false, keepFullTurn), sweep, step);
    WalkFacetAngles(start, end, step, facets.count, visit);
    return true;
}

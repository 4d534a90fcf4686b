// Conversions between profiles and host geometry, and copious-data blocks. Lines and points of the host
// are in world coordinates, arcs in their view's; contour records lie in one view at one depth.
#include "peloconversions.h"

#include "EntityCreation.h"
#include "HostPointConversion.h"
#include "PlaneHelpers.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/HostCurveSurfGeom.h"
#include "host/HostMill.h"
#include "host/SysTypes.h"
#include "profile/ArcEnt.h"
#include "profile/EllipseEnt.h"
#include "profile/LineEnt.h"
#include "profile/NormalizeAngle.h"
#include "profile/detail/GeomTolerance.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace {

// Level and colour of the lines between sample points.
constexpr int kSampleLevel = 1111;
constexpr int kSampleColour = 6;
// A sampled entity needing more steps than this gives no points: the spacing is far too fine for it.
constexpr double kMaxSampleSteps = 1e6;
// Spline refinement stops after this many passes, or before its list would grow past kMaxRefinedPoints;
// the points found so far stay.
constexpr int kMaxRefinementPasses = 12;
constexpr std::size_t kMaxRefinedPoints = 1u << 20;
// A uniform step count k fits the length when k steps of the spacing miss it by less than this.
constexpr double kStepFit = 1e-5;
// Splines longer than this get at least kMinSplineSteps steps.
constexpr double kMinSplineLengthInch = 0.001;
constexpr double kMinSplineLengthMetric = 0.01;
constexpr double kMinSplineSteps = 10;
// Contour tolerance used when the caller gives none.
constexpr double kContourTolInch = 0.001;
constexpr double kContourTolMetric = 0.025;
// Of the host's NC buffer, this many records stay spare, and at least kMinContourRecords must remain.
constexpr long kNcSpareRecords = 20;
constexpr long kMinContourRecords = 100;
// The largest gap that still joins two entities of a chain.
constexpr double kChainGap = 1e-5;
constexpr std::size_t kCopiousGroupBytes = sizeof(p_3d);

// A value above the limit by less than kScalarTol still passes. NaN fails both tests, so an
// undefined gap is never accepted.
bool AtMost(double value, double limit) {
    return value < limit || std::fabs(value - limit) < kScalarTol;
}

// The spacing becomes a divisor, so zero, negative, infinite and NaN values are refused and the
// samplers return no points.
bool UsableSpacing(double spacing) {
    return std::isfinite(spacing) && spacing > 0.0;
}

bool UsableChordTol(double chordTol) {
    return std::isfinite(chordTol) && chordTol >= kScalarTol;
}

// Steps of the spacing over the length, from the whole number k of spacings in it: k when they fit the
// length, k + 1 otherwise. -1 for a count that is not finite or above kMaxSampleSteps.
long UniformSteps(double k, double length, double spacing) {
    // The range is checked before the cast, since converting an out-of-range double to long is
    // undefined. Length 10 at spacing 3 gives k = 3; 9 misses 10 by 1, so there are 4 steps of
    // 2.5. Length 9 gives exactly 3.
    if (!std::isfinite(k) || k < 0.0 || k >= kMaxSampleSteps)
        return -1;
    const long steps = static_cast<long>(k);
    return std::fabs(k * spacing - length) < kStepFit ? steps : steps + 1;
}

// A quotient rounded just below a whole number does no harm: 2.9999999 is cut to 2, two spacings
// miss the length, and the extra step gives 3 again.
long UniformSteps(double length, double spacing) {
    return UniformSteps(std::trunc(length / spacing), length, spacing);
}

// Points at t = 0, 1/steps, ... 1, the last t snapped to 1.
template <typename PointAt> void SampleUniformly(long steps, PointAt pointAt, PointList& points) {
    // `steps` must be at least 1, which the callers check. Four steps give the five points at 0,
    // 0.25, 0.5, 0.75 and 1.
    const double step = 1.0 / static_cast<double>(steps);
    for (double t = 0.0;;) {
        points.push_back(pointAt(t));
        t += step;
        // Summed steps seldom hit 1 exactly. The snap puts the last point on the entity's end, and
        // the step after it ends the loop.
        if (std::fabs(t - 1.0) < kScalarTol)
            t = 1.0;
        if (t - 1.0 >= kScalarTol)
            break;
    }
}

// One pass of chord refinement: the foot of every chord's midpoint on the spline goes between the chord's
// ends when it lies at least chordTol from the midpoint. True when the pass added a point.
bool RefineOnce(const ent& spline, double start, double end, double chordTol,
                std::vector<VectorEnt>& points) {
    // At least two points are needed, since the range is divided by the number of chords; the
    // caller checks this.
    const std::size_t count = points.size();
    // This shares the range evenly among the chords, which is right only while the points are
    // evenly spaced. Once points have been inserted, the t + dt / 2 passed to the projection is an
    // estimate.
    const double dt = (end - start) / static_cast<double>(count - 1);
    std::vector<VectorEnt> refined;
    refined.reserve(std::min(2 * count, kMaxRefinedPoints));
    refined.push_back(points[0]);
    bool added = false;
    double t = start;
    for (std::size_t i = 1; i < count; ++i, t += dt) {
        const LineEnt chord(points[i - 1], points[i], kSampleLevel, kSampleColour);
        const VectorEnt middle = chord.CalcPoint(0.5);
        p_3d projected{};
        double foot = 0.0;
        bool ok = false;
        // Counts the points kept so far plus those still to be copied, so one insertion can never
        // pass the cap. When there is no room, `ok` stays false and the existing points are still
        // carried over.
        if (refined.size() + (count - i) < kMaxRefinedPoints)
            proj_pt_on_ent(spline, ToHost(middle), 0, t + dt / 2, projected, foot, ok, false);
        if (ok) {
            const double deviation = (middle - ToVector(projected)).Length();
            // A deviation equal to the tolerance within kScalarTol counts as too large, so such a
            // chord is split.
            if (deviation > chordTol || std::fabs(deviation - chordTol) < kScalarTol) {
                refined.push_back(ToVector(projected));
                added = true;
            }
        }
        refined.push_back(points[i]);
    }
    points.swap(refined);
    return added;
}

// Compares the directions of two consecutive lines. A joint with an entity of another type is
// never sharp, and an angle equal to the tolerance within kScalarTol is not sharp either.
bool IsSharpJoint(const ProfileEnt& p, const ProfileEnt& q, double angleTol) {
    if (p.EntType() != kLineEntType || q.EntType() != kLineEntType)
        return false;
    const double angle = (p.EndPt() - p.StartPt()).AngleTo(q.EndPt() - q.StartPt());
    return angle > angleTol && std::fabs(angle - angleTol) >= kScalarTol;
}

const PlaneBase* PlaneOfId(long planeId) {
    return Host::Globals::Planes::GetPlanes().GetPlanePtrByID(planeId);
}

short ViewOfPlane(const PlaneBase& plane) {
    return plane.GetViewNo(Host::Globals::Planes::GetPlanes());
}

// The entity's end in world coordinates. Lines and arcs were stored from the view's coordinates, ellipses
// as they are.
VectorEnt WorldPoint(const ProfileEnt& entity, const VectorEnt& point, short view) {
    if (entity.EntType() == kEllipseEntType)
        return point;
    p_3d world = ToHost(point);
    view_to_world(world, ViewNo(view), world);
    return ToVector(world);
}

// A clockwise ellipse, which the host keeps counter-clockwise: its stored start is the entity's end.
bool IsStoredFromItsEnd(const ProfileEnt& entity) {
    const auto* ellipse =
        entity.EntType() == kEllipseEntType ? dynamic_cast<const EllipseEnt*>(&entity) : nullptr;
    return ellipse && ellipse->m_sweepAngle < 0.0;
}

// Takes the pointer by reference and clears it, so a caller that goes on to return its chain
// returns null and not the freed list.
void FailChain(CHAIN*& chain) {
    free_chains(&chain);
    chain = nullptr;
}

// Joins the stored entity to whichever end of the chain it touches; an entity touching neither is left out.
void JoinToChain(const ent& work, const VectorEnt& start, const VectorEnt& end, CHAIN* chain) {
    // Starting from NaN keeps an end that chain_endpoint leaves unwritten from passing for a real
    // position; zeros would look like a point at the origin.
    const double nowhere = std::numeric_limits<double>::quiet_NaN();
    p_3d first{nowhere, nowhere, nowhere};
    p_3d last = first;
    chain_endpoint(chain, 0, first);
    chain_endpoint(chain, 1, last);
    const VectorEnt chainStart = ToVector(first);
    const VectorEnt chainEnd = ToVector(last);
    CHAIN_ENT* lastEntry = last_chain_curve(chain);
    CHAIN_ENT* firstEntry = chain->start;
    // The chain's end is tried before its start, so an entity that touches both, such as the one
    // closing a loop, is appended at the end.
    if (PointsCoincide(start, chainEnd))
        add_curve_to_chain(work, 0, true, 4, chain, &lastEntry, -1);
    else if (PointsCoincide(end, chainEnd))
        add_curve_to_chain(work, 1, true, 4, chain, &lastEntry, -1);
    else if (PointsCoincide(start, chainStart))
        add_curve_to_chain(work, 0, false, 4, chain, &firstEntry, -1);
    else if (PointsCoincide(end, chainStart))
        add_curve_to_chain(work, 1, false, 4, chain, &firstEntry, -1);
}

// A contour record holds its own end point and the arc's centre; the arc begins at the previous
// record's end. Radius and angles come from constr_ns_arc, and null means that it could not build
// the arc.
std::shared_ptr<ArcEnt> ArcFromRecords(const ctour_rec& from, const ctour_rec& to, double z, int colour,
                                       int level) {
    a_2d arc{};
    bool ok = false;
    constr_ns_arc({from.x, from.y}, {to.x, to.y}, {to.cx, to.cy}, to.cw != 0, tol, arc, ok);
    if (!ok)
        return nullptr;
    auto made = std::make_shared<ArcEnt>();
    made->m_level = level;
    made->m_color = colour;
    made->m_center = {arc.c.x, arc.c.y, z};
    made->m_radius = arc.r;
    made->m_startAngle = NormalizeAngle(arc.sa, false, false);
    made->m_sweepAngle = arc.sw;
    return made;
}

// A full circle as two half arcs in the same sense, the second starting where the first ends.
void AddHalves(const ArcEnt& circle, Profile& profile) {
    // The sign of the sweep sets the direction of both halves. A counter-clockwise circle starting
    // at 30 degrees becomes 30 to 210 and 210 to 390; a clockwise one runs from 30 down to -150
    // and on from there.
    const double half = circle.m_sweepAngle > 0.0 ? kPi : -kPi;
    auto first = std::make_shared<ArcEnt>(&circle);
    first->m_sweepAngle = half;
    auto second = std::make_shared<ArcEnt>(&circle);
    second->m_startAngle =
        NormalizeAngle(NormalizeAngle(circle.m_startAngle + half, false, false), false, false);
    second->m_sweepAngle = half;
    // The copies inherit the circle's end-point flags, but its ends do not fit the new angles, so
    // the flags are cleared.
    for (ArcEnt* piece : {first.get(), second.get()})
        piece->m_startPtValid = piece->m_endPtValid = false;
    profile.Add(first);
    profile.Add(second);
}

} // namespace

// Stores the entity in the host's database and then reads the stored record back through its node.
// Lines, arcs and ellipses are handled; another type gives false and stores nothing.
bool ProfEntToHostEnt(std::shared_ptr<ProfileEnt> entity, int view, unsigned char colour, int level,
                      ent& record) {
    if (!entity)
        return false;
    DB_LIST_ENT* node = nullptr;
    bool ok = false;
    switch (entity->EntType()) {
    case kLineEntType: {
        const VectorEnt& s = entity->StartPt();
        const VectorEnt& e = entity->EndPt();
        PLine(ToHost(s), ToHost(e), true, view, colour, level, 1, &node, ok);
        break;
    }
    case kArcEntType: {
        const auto* arc = dynamic_cast<const ArcEnt*>(entity.get());
        // The type code and the class are checked separately, so a code that does not match its
        // object ends in false and not in a null dereference.
        if (!arc)
            return false;
        const VectorEnt& c = arc->m_center;
        PArc(ToHost(c), true, view, arc->m_radius, arc->m_startAngle, arc->m_sweepAngle, colour, level, 1,
             &node, ok);
        break;
    }
    case kEllipseEntType: {
        const auto* ellipse = dynamic_cast<const EllipseEnt*>(entity.get());
        if (!ellipse)
            return false;
        // The host's elliptical arcs run counter-clockwise: a clockwise one is stored from its end.
        const double other = NormalizeAngle(ellipse->m_startAngle + ellipse->m_sweepAngle, false, false);
        const bool clockwise = IsStoredFromItsEnd(*ellipse);
        // A start of 90 degrees with a sweep of -60 has its other end at 30, so the ellipse is
        // stored from 30 to 90. ProfileToChain swaps the ends to match.
        const double from = clockwise ? other : ellipse->m_startAngle;
        const double to = clockwise ? ellipse->m_startAngle : other;
        ok = calc_ellipse(ellipse->m_majorRadius, ellipse->m_minorRadius, from, to, ellipse->m_angle,
                          ToHost(ellipse->m_center), record);
        // calc_ellipse only fills the record, so storing it is a separate step here, unlike for
        // lines and arcs.
        if (ok)
            store_ent(record, &node, 1, colour, level, main_attrib, ok, true);
        break;
    }
    default:
        return false;
    }
    // If the read-back fails, the record is zeroed but the result stays true, because the entity
    // was stored. A caller that needs the record must also check its id, as ProfileToHostEnts
    // does.
    if (ok && get_ent_from_eptr(node, record) != 0)
        std::memset(&record, 0, sizeof record);
    return ok;
}

// Gives one record per entity in the same order, zeroed where the entity is null or was not
// stored, so records[k] belongs to m_entities[k]. It goes on after a failure, and what was stored
// stays in the database.
bool ProfileToHostEnts(std::shared_ptr<Profile> profile, int view, unsigned char colour, int level,
                       std::vector<ent>& records) {
    records.clear();
    if (!profile)
        return false;
    records.reserve(profile->m_entities.size());
    bool allStored = true;
    ent work{};
    for (const auto& entity : profile->m_entities) {
        std::memset(&work, 0, sizeof work);
        const bool stored = entity && ProfEntToHostEnt(entity, view, colour, level, work) && work.id != 0;
        records.push_back(work);
        allStored = allStored && stored;
    }
    return allStored;
}

bool ProfileToHostEnts(std::shared_ptr<Profile> profile, int view, unsigned char colour, int level,
                       std::vector<long>& ids) {
    std::vector<ent> records;
    // An entity whose record is missing appears as id 0, so the ids keep the entities' positions
    // too.
    const bool stored = ProfileToHostEnts(std::move(profile), view, colour, level, records);
    ids.clear();
    for (const ent& record : records)
        ids.push_back(record.id);
    return stored;
}

// Unlike ProfileToHostEnts, a point that fails leaves no placeholder. After a false result the
// records can be fewer than the points and no longer match them by index.
bool PointsToHostEnts(PointList points, int view, unsigned char colour, int level,
                      std::vector<ent>& records) {
    records.clear();
    bool allStored = true;
    for (const VectorEnt& point : points.m_points) {
        DB_LIST_ENT* node = nullptr;
        bool ok = false;
        PPoint(ToHost(point), false, view, colour, level, &node, ok);
        const bool stored = ok && node && node->eptr && node->eptr->id != 0;
        if (stored)
            records.push_back(*node->eptr);
        allStored = allStored && stored;
    }
    return allStored;
}

// Makes an open chain of stored points in the order given. If one point cannot be stored there is
// no chain, though the points already stored remain in the database.
CHAIN* PointsToChain(PointList points, long planeId, unsigned char colour, int level) {
    if (points.m_points.empty())
        return nullptr;
    // Plane ids below 1 are taken as plane 1 here; ProfileToChain makes no such substitution.
    const PlaneBase* plane = PlaneOfId(planeId < 1 ? 1 : planeId);
    if (!plane)
        return nullptr;
    std::vector<ent> records;
    if (!PointsToHostEnts(points, ViewOfPlane(*plane), colour, level, records))
        return nullptr;
    CHAIN* chain = nullptr;
    if (RecordBoundaries_Add_Chain(__FILE__, "PointsToChain", 371, &chain, true) != 0)
        return nullptr;
    CHAIN_ENT* position = nullptr;
    for (const ent& record : records)
        add_curve_to_chain(record, 0, true, 4, chain, &position, -1);
    // A chain that received no curve is freed, and FailChain clears the pointer, so the return
    // below gives null.
    if (!chain->start)
        FailChain(chain);
    return chain;
}

// Stores every entity first and then links the records by where their ends lie. A null result
// after the storing step, for instance because of a gap, leaves those entities in the database.
CHAIN* ProfileToChain(std::shared_ptr<Profile> profile, long planeId, unsigned char colour, int level) {
    if (!profile || profile->m_entities.empty())
        return nullptr;
    const PlaneBase* plane = PlaneOfId(planeId);
    if (!plane)
        return nullptr;
    const short view = ViewOfPlane(*plane);
    std::vector<ent> records;
    if (!ProfileToHostEnts(profile, view, colour, level, records))
        return nullptr;
    if (!AtMost(profile->MaxGap(false), kChainGap))
        return nullptr;
    // A single entity is recorded as open even if it is a full circle. With more entities the
    // chain is open when the largest gap, the one from last to first included, is above kChainGap.
    const bool open = profile->m_entities.size() == 1 || !AtMost(profile->MaxGap(true), kChainGap);
    CHAIN* chain = nullptr;
    if (RecordBoundaries_Add_Chain(__FILE__, "ProfileToChain", 190, &chain, open) != 0)
        return nullptr;
    CHAIN_ENT* position = nullptr;
    // The first entity goes in unconditionally, because JoinToChain needs a chain with ends to
    // compare against.
    if (add_curve_to_chain(records[0], 0, true, 4, chain, &position, -1) != 0) {
        FailChain(chain);
        return nullptr;
    }
    ent work{};
    for (std::size_t k = 1; k < records.size(); ++k) {
        // The record is read again from the database before it is linked. If one of the checks
        // fails, the chain is freed and null is returned, so the caller does not receive a
        // half-built chain.
        if (records[k].id == 0 || get_ent_from_eptr(records[k].eptr, work) != 0 || !sel_bit_is_on(work, 1)) {
            FailChain(chain);
            return nullptr;
        }
        const ProfileEnt& entity = *profile->m_entities[k];
        // The chain's ends are compared in world coordinates, so the profile's points are
        // converted from the view first. The swap then makes start and end follow the stored
        // direction.
        VectorEnt start = WorldPoint(entity, entity.StartPt(), view);
        VectorEnt end = WorldPoint(entity, entity.EndPt(), view);
        if (IsStoredFromItsEnd(entity))
            std::swap(start, end);
        JoinToChain(work, start, end, chain);
    }
    // Closing waits until every entity has been joined, since only then are the chain's final ends
    // known.
    if (chain->start)
        set_chain_closed(chain, nc_tol);
    return chain;
}

// Writes an origin record and then one end-point record per non-null entity, so each entity is
// taken to begin where the one before it ended. The caller owns the array and frees it with
// delete[].
ctour_rec* ProfileTo_ctour_recs(std::shared_ptr<Profile> profile, long start, long& count) {
    count = 0;
    if (!profile || profile->m_entities.empty())
        return nullptr;
    const auto& entities = profile->m_entities;
    // The slots before `start` stay zero. With start 2 and three entities the array has 7 slots:
    // the origin at 2, the ends at 3 to 5 and a zero record at 6. `count` is 4 and leaves out the
    // leading slots.
    const std::size_t first = start < 0 ? 0 : static_cast<std::size_t>(start);
    const std::size_t limit =
        static_cast<std::size_t>(std::numeric_limits<std::ptrdiff_t>::max()) / sizeof(ctour_rec);
    // Written with subtractions so that the test itself cannot wrap for a very large `start`.
    if (entities.size() + 2 > limit || first > limit - entities.size() - 2)
        return nullptr;
    auto* records = new (std::nothrow) ctour_rec[entities.size() + first + 2]();
    if (!records)
        return nullptr;
    // A null first entity must not decide the origin. If all entities are null, the origin stays
    // at (0, 0) and `count` is 1.
    const auto firstEntity = std::find_if(entities.begin(), entities.end(), [](const auto& e) { return e; });
    ctour_rec& origin = records[first];
    origin.kind = 'L';
    if (firstEntity != entities.end()) {
        origin.x = (*firstEntity)->StartPt().x;
        origin.y = (*firstEntity)->StartPt().y;
    }
    long written = 1;
    for (const auto& entity : entities) {
        if (!entity)
            continue;
        // Indexed by the records written and not by the entity's position, so null entities leave
        // no holes.
        ctour_rec& record = records[first + written];
        record.kind = 'L';
        record.x = entity->EndPt().x;
        record.y = entity->EndPt().y;
        const auto* arc =
            entity->EntType() == kArcEntType ? dynamic_cast<const ArcEnt*>(entity.get()) : nullptr;
        // Only arcs keep their shape. An ellipse or another curve becomes a straight record to its
        // end point, and the depth of the points is not kept.
        if (arc) {
            record.kind = 'A';
            record.cx = arc->m_center.x;
            record.cy = arc->m_center.y;
            record.cw = arc->m_sweepAngle < 0.0 ? 1 : 0;
        }
        ++written;
    }
    count = written;
    return records;
}

// Has the host flatten the chain into contour records in the plane's view, then builds a new
// profile from them. The records live in a buffer obtained from the host, so nothing returned
// points into it.
std::shared_ptr<Profile> ChainToProfile(CHAIN* chain, long planeId, double tolerance) {
    if (!chain)
        return nullptr;
    const PlaneBase* plane = PlaneOfId(planeId);
    if (!plane)
        return nullptr;
    void* buffer = nullptr;
    long available = 0;
    bool ok = false;
    alloc_nc(1, sizeof(ctour_rec), buffer, available, ok);
    if (!ok || !buffer)
        return nullptr;
    // With 20 records held back, a buffer of 120 is the smallest accepted.
    const long usable = available - kNcSpareRecords;
    if (usable < kMinContourRecords)
        return nullptr;
    std::memset(buffer, 0, static_cast<std::size_t>(available) * sizeof(ctour_rec));
    // Zero or a negative tolerance asks for the default, which depends on the current units.
    if (tolerance <= 0.0)
        tolerance = IsMetric() ? kContourTolMetric : kContourTolInch;
    auto* records = static_cast<ctour_rec*>(buffer);
    double z = 0.0;
    long written = 0;
    bool flag = false;
    chain_to_ctour_array(chain, records, z, ViewOfPlane(*plane), usable, 1, written, flag, true, tolerance,
                         false, ok);
    if (!ok)
        return nullptr;
    // Reading starts at index 1, so the last record used is records[written].
    return ProfileFrom_ctour_recs(records, z, 1, main_color, main_level, written);
}

std::shared_ptr<Profile> ProfileFrom_ctour_recs(const ctour_rec* records, double z, long start, int colour,
                                                int level, long count) {
    // One record is only a starting position, so two are the least that can make an entity. The
    // last test keeps start + count from overflowing.
    if (!records || count < 2 || start < 0 || start > std::numeric_limits<long>::max() - count)
        return nullptr;
    auto profile = std::make_shared<Profile>();
    // Each neighbouring pair makes one entity: start 1 and count 4 use the pairs (1, 2), (2, 3)
    // and (3, 4). A record of another kind adds nothing, yet its position still begins the next
    // entity.
    for (long k = start + 1; k < start + count; ++k) {
        const ctour_rec& from = records[k - 1];
        const ctour_rec& to = records[k];
        if (to.kind == 'L') {
            profile->Add(LineEnt({from.x, from.y, z}, {to.x, to.y, z}, level, colour));
        } else if (to.kind == 'A') {
            // An arc that cannot be built is skipped and the rest goes on, so the profile then has
            // a gap at that place.
            const auto arc = ArcFromRecords(from, to, z, colour, level);
            if (!arc)
                continue;
            // A full circle is split so that no piece starts and ends at the same point.
            if (std::fabs(std::fabs(arc->m_sweepAngle) - kTwoPi) < kScalarTol)
                AddHalves(*arc, *profile);
            else
                profile->Add(arc);
        }
    }
    if (profile->m_entities.empty())
        return nullptr;
    return profile;
}

// Returns evenly spaced points with both ends included. Length 10 at spacing 3 gives five points
// 2.5 apart, so the real distance does not exceed the spacing beyond the small fit allowance.
PointList HostLineEntToPoints(ent& line, double spacing) {
    PointList points;
    if (!UsableSpacing(spacing))
        return points;
    const VectorEnt start = ToVector(line.u.li.e1);
    const VectorEnt end = ToVector(line.u.li.e2);
    const double length = (end - start).Length();
    // A spacing as long as the line or longer needs no division. A line of zero length also ends
    // here, with two equal points.
    if (spacing > length || std::fabs(spacing - length) < kScalarTol) {
        points.push_back(start);
        points.push_back(end);
        return points;
    }
    const long steps = UniformSteps(length, spacing);
    if (steps < 1)
        return points;
    SampleUniformly(
        steps, [&](double t) { return start + (end - start) * t; }, points);
    return points;
}

// Uses whichever is finer: even steps of the spacing, or the chords that the tolerance permits.
// The points are built in the arc's own view and turned into world coordinates last.
PointList HostArcEntToPoints(ent& arc, double chordTol, double maxSpacing) {
    PointList points;
    if (!UsableSpacing(maxSpacing) || !UsableChordTol(chordTol))
        return points;
    const ArcData& data = arc.u.ar;
    ArcEnt circle;
    circle.m_level = 1;
    circle.m_color = 6;
    circle.m_center = ToVector(data.c);
    circle.m_radius = data.r;
    circle.m_startAngle = NormalizeAngle(data.sa, false, false);
    circle.m_sweepAngle = data.sw;
    const double r = data.r;
    // Half the length of a chord that bulges by chordTol. Radius 10 and tolerance 0.1 give
    // sqrt(100 - 98.01), about 1.41, so a chord of 2.82: spacing 2 is finer and decides, while
    // spacing 5 leaves it to the tolerance. A tolerance above the diameter gives NaN, which fails
    // the comparison and also leads to ToPoints.
    const double halfChord = std::sqrt(r * r - (r - chordTol) * (r - chordTol));
    const double arcLength = std::fabs(data.sw * r);
    double spacing = maxSpacing;
    // A spacing longer than the arc is cut to the arc's length, which gives one step. For an arc
    // without length the step count becomes 0 / 0, is refused, and no points are returned.
    if (maxSpacing > arcLength || std::fabs(maxSpacing - arcLength) < kStepFit)
        spacing = arcLength;
    if (2 * halfChord > spacing) {
        const long steps = UniformSteps(arcLength, spacing);
        if (steps < 1)
            return points;
        SampleUniformly(
            steps,
            [&](double t) {
                // CalcPolarXY is given only x and y, so the depth is set beforehand from the
                // centre.
                VectorEnt p{0.0, 0.0, circle.m_center.z};
                circle.m_center.CalcPolarXY(
                    r, NormalizeAngle(data.sw * t + circle.m_startAngle, false, false), p.x, p.y);
                return p;
            },
            points);
    } else {
        circle.ToPoints(chordTol, points);
    }
    if (data.view != 1) {
        for (VectorEnt& point : points.m_points) {
            p_3d world = ToHost(point);
            // Points left in view coordinates would pass for world ones.
            if (!view_to_world(world, ViewNo(data.view), world))
                return PointList();
            point = ToVector(world);
        }
    }
    return points;
}

// Samples evenly in the parameter, then adds points where the chords stray from the curve. Even
// parameter steps need not be even in length, so the spacing sets the number of points and not
// their exact distances.
PointList HostSplineEntToPoints(ent& spline, double chordTol, double spacing) {
    PointList points;
    if (!UsableSpacing(spacing) || !UsableChordTol(chordTol))
        return points;
    // These two types carry their parameter range in the record; the others are walked from 0 to
    // 1.
    const bool storedRange = spline.type == S_ID || spline.type == NB_ID;
    const double start = storedRange ? spline.u.sp.t0 : 0.0;
    const double end = storedRange ? spline.u.sp.t1 : 1.0;
    if (!std::isfinite(start) || !std::isfinite(end) || !(end > start))
        return points;
    double length = 0.0;
    if (!length_ent(spline, length) || !std::isfinite(length))
        return points;
    const double minLength = IsMetric() ? kMinSplineLengthMetric : kMinSplineLengthInch;
    double k = std::trunc(length / spacing);
    // A short but real curve could show too little of its shape to the refinement. Length 5 at
    // spacing 2 gives k = 2, which is raised to 10 with a spacing of 0.5, so the count still fits
    // the length.
    if (length > minLength && k < kMinSplineSteps) {
        k = kMinSplineSteps;
        spacing = length / kMinSplineSteps;
    }
    const long steps = UniformSteps(k, length, spacing);
    if (steps < 0)
        return points;
    p_3d point{};
    // Zero steps arise only when the length itself is below kStepFit. The curve is then a single
    // point, and dividing by the step count must be avoided.
    if (steps == 0) {
        if (pt_on_ent_from_t(point, start, spline))
            points.push_back(ToVector(point));
        return points;
    }
    const double step = (end - start) / static_cast<double>(steps);
    // Bounded by the step count, so that a step below the host's tol, or lost to rounding, cannot loop.
    double t = start;
    for (long i = 0; i <= steps + 1 && t <= end; ++i) {
        if (!pt_on_ent_from_t(point, t, spline))
            return PointList();
        points.push_back(ToVector(point));
        // The exact comparison works because t is set to `end` below once it comes within tol of
        // it.
        if (t == end)
            break;
        t += step;
        if (std::fabs(t - end) < tol)
            t = end;
    }
    // A pass at most turns n points into 2n - 1, so 11 become no more than 21. The refinement ends
    // early with the first pass that adds nothing.
    if (points.m_points.size() >= 2) {
        for (int pass = 0; pass < kMaxRefinementPasses; ++pass) {
            if (!RefineOnce(spline, start, end, chordTol, points.m_points))
                break;
        }
    }
    return points;
}

// Turns each entity into short lines in world coordinates, pulls neighbouring lines together, and
// moves the result into the plane if planeId is 1 or more. With a lower id it stays in world
// coordinates.
std::shared_ptr<Profile> ChainTo3DProfile(CHAIN* chain, double chordTol, double spacing, long planeId) {
    if (!chain)
        return nullptr;
    DB_LIST_ENT** nodes = nullptr;
    long n = 0;
    // The node array only confirms that the chain has content and gives the count n. The walk
    // follows the chain's own entries, because they hold the direction flag.
    chain_to_eptrs(chain, true, nodes, n);
    if (n <= 0 || !nodes || !nodes[0] || !nodes[0]->eptr || !chain->start)
        return nullptr;
    Profile walked;
    long visited = 0;
    // The count bounds the walk, so it ends even if the entries link back round to the start.
    for (const CHAIN_ENT* entry = chain->start; entry && visited < n; entry = entry->next, ++visited) {
        if (!entry->e_ptr || !entry->e_ptr->eptr)
            continue;
        ent& record = *entry->e_ptr->eptr;
        PointList points;
        if (record.type == L_ID)
            points = HostLineEntToPoints(record, spacing);
        else if (record.type == A_ID)
            points = HostArcEntToPoints(record, chordTol, spacing);
        else if ((record.type & (S_ID | NB_ID)) != 0)
            points = HostSplineEntToPoints(record, chordTol, spacing);
        else
            continue;
        // An entity without points fails the whole chain. Skipping it would leave a hole that the
        // loop below would bridge with a stretched line.
        if (points.m_points.empty())
            return nullptr;
        // Points come in the entity's own direction, so an entity that the chain runs through
        // backwards is turned round before its lines are made.
        if (entry->rev == 1)
            std::reverse(points.m_points.begin(), points.m_points.end());
        for (std::size_t i = 1; i < points.m_points.size(); ++i)
            walked.Add(LineEnt(points.m_points[i - 1], points.m_points[i], kSampleLevel, kSampleColour));
    }
    auto& entities = walked.m_entities;
    // The earlier line's end is kept and the next line's start moves to it, however wide the gap:
    // after an end at (10, 0), a line starting at (10.5, 0) starts at (10, 0). The test k + 1 <
    // size also holds off an empty list, where size - 1 would wrap.
    for (std::size_t k = 0; k + 1 < entities.size(); ++k) {
        const VectorEnt end = entities[k]->EndPt();
        if (DistanceSquared(end, entities[k + 1]->StartPt()) >= kCoincidentDistSq)
            entities[k + 1]->SetStartPt(end);
    }
    Profile result;
    if (static_cast<int>(planeId) >= 1)
        walked.TransformInto(result, GetGtePlane(planeId), VectorEnt());
    else
        result = walked;
    result.SnapEnds();
    return std::make_shared<Profile>(result);
}

// Cuts the sampled chain at its sharp corners: three lines with one sharp joint after the first
// give pieces of one and two lines. The joint between the last and the first line is not tested.
std::shared_ptr<ProfileList> ChainTo3DProfile(double angleTol, CHAIN* chain, double chordTol,
                                              double spacing) {
    const auto whole = ChainTo3DProfile(chain, chordTol, spacing, -1);
    ProfileList list;
    Profile piece;
    if (whole && !whole->m_entities.empty()) {
        const auto& entities = whole->m_entities;
        for (std::size_t i = 0; i + 1 < entities.size(); ++i) {
            piece.Add(entities[i]);
            if (IsSharpJoint(*entities[i], *entities[i + 1], angleTol)) {
                piece.SnapEnds();
                // The list gets its own copy of the piece, so clearing the piece for the next
                // stretch does not touch it.
                list.Add(std::make_shared<Profile>(piece));
                piece.Clear();
            }
        }
        // The last line has no joint after it, so it is added once the loop is over.
        piece.Add(entities.back());
    }
    // Added in every case, so a null or unusable chain gives a list with one empty profile, not a
    // null or empty list.
    list.Add(piece);
    return std::make_shared<ProfileList>(list);
}

PointList ChainsToPoints(CHAIN* chain) {
    PointList points;
    if (!chain)
        return points;
    DB_LIST_ENT** nodes = nullptr;
    long n = 0;
    chain_to_eptrs(chain, true, nodes, n);
    if (n <= 0 || !nodes)
        return points;
    // Stops at the first entity that is not a point and keeps the points before it. A mixed chain
    // therefore gives only its leading points.
    for (long i = 0; i < n && nodes[i] && nodes[i]->eptr && nodes[i]->eptr->type == P_ID; ++i)
        points.push_back(ToVector(nodes[i]->eptr->u.pt.pt));
    return points;
}

bool MemoryBlockToCopiousDataEntity(short tag, const unsigned char* data, int length, DB_LIST_ENT*& node) {
    if (length < 0 || length > kMaxCopiousDataBytes || (length > 0 && !data))
        return false;
    const auto bytes = static_cast<std::size_t>(length);
    // At least one padding byte is always added, so an exact multiple grows by a full group. With
    // groups of 24 bytes, 50 becomes 72, 48 also becomes 72, and 0 becomes 24.
    const std::size_t padded = bytes - bytes % kCopiousGroupBytes + kCopiousGroupBytes;
    // The points only carry the bytes, and starting them at zero makes the padding zero.
    std::vector<p_3d> points(padded / kCopiousGroupBytes, p_3d{0.0, 0.0, 0.0});
    if (bytes > 0)
        std::memcpy(points.data(), data, bytes);
    // The size recorded is the padded one, capped at kMaxCopiousDataBytes, so the original length
    // cannot be recovered from the entity.
    const auto reported = static_cast<short>(std::min<std::size_t>(padded, kMaxCopiousDataBytes));
    bool ok = false;
    make_copious_data_from_pts(tag, 2, points.data(), static_cast<long>(points.size()), 0.0, 1, 1000000, 1,
                               reported, nullptr, node, ok);
    return ok;
}

// On success the caller owns the block and frees it with delete[]; its length is the record's
// nbytes, padding included. On false `*block` is left as it was.
bool CopiousDataEntityToMemoryBlock(const ent& record, unsigned char** block) {
    if (!block || record.type != CD_ID)
        return false;
    const int reported = record.u.cd.nbytes;
    if (reported <= 0 || !record.u.cd.data)
        return false;
    auto* copy = new unsigned char[static_cast<std::size_t>(reported)];
    std::memcpy(copy, record.u.cd.data, static_cast<std::size_t>(reported));
    *block = copy;
    return true;
}

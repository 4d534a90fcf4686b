// Every record starts zero-filled; the host's store sets its id, node and ok. A view that does not exist
// (or a number outside the host's short view numbers) fails the call before anything is stored.
#include "EntityCreation.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/HostMachineDef.h"
#include "host/Planes.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// The decimal literal, not pi/180 rounded: 360 degrees become 6.283185307179584.
constexpr double kRadiansPerDegree = 0.01745329251994329;
// Radii below this count as zero.
constexpr double kMinArcRadius = 1e-5;
// The int16 of the attribute record that carries the entity's attribute value.
constexpr std::size_t kAttributeValueOffset = 8;
// Points take no attribute from the caller, so StorePoint writes this fixed value where lines and
// arcs write the one they were given.
constexpr short kPointAttribute = 1;
// Passed to the host as it expects them from a new entity; their meaning is the host's.
constexpr std::int16_t kNewEntityFlags = 1;
constexpr short kStoreMode = 1;

// The range is tested before the cast because the narrowing would turn 65537 into view 1. Success
// says only that the number fits a short, not that the view exists, and a refusal leaves out
// untouched.
bool ToViewNo(int view, ViewNo& out) {
    if (view < std::numeric_limits<short>::min() || view > std::numeric_limits<short>::max())
        return false;
    out = ViewNo(static_cast<short>(view));
    return true;
}

// Only the host's answer counts; the matrix is dropped. Arcs need this test because MkArc
// transforms nothing, so no later step would notice a missing view.
bool ViewExists(int view, ViewNo& out) {
    matrix_33 axes;
    return ToViewNo(view, out) && get_view_matrix(out.num, axes);
}

ViewNo ActiveConstructionView() {
    return ViewNo(Host::Globals::Planes::GetPlanes().GetActiveViewNo(PLANE_CONSTRUCTION));
}

// The host writes into a local, so world keeps its old value when the transformation fails.
bool ToWorld(const HostPoint& in, ViewNo view, p_3d& world) {
    HostPoint out;
    if (!view_to_world(in, view, out))
        return false;
    world = out;
    return true;
}

bool ToWorld(const HostPoint& in, int view, p_3d& world) {
    ViewNo viewNo;
    return ToViewNo(view, viewNo) && ToWorld(in, viewNo, world);
}

// The zero fill must come before the assignments. Each caller then sets only its own member of the
// union u and relies on zeros elsewhere.
ent NewRecord(std::int32_t type, unsigned char colour, int level) {
    ent record;
    std::memset(&record, 0, sizeof record);
    record.type = type;
    record.flags = kNewEntityFlags;
    record.color = colour;
    record.level = level;
    return record;
}

// The attribute goes into a copy, so main_attrib keeps the host's current settings for later
// entities. From here on ok is the host's to set; a path that returns earlier has to set it to
// false itself.
void Store(ent& record, short attribute, DB_LIST_ENT** node, bool& ok) {
    attributes attrib = main_attrib;
    std::memcpy(attrib.raw + kAttributeValueOffset, &attribute, sizeof attribute);
    store_ent(record, node, kStoreMode, record.color, record.level, attrib, ok, true);
}

void StorePoint(const p_3d& world, unsigned char colour, int level, DB_LIST_ENT** node, bool& ok) {
    ent record = NewRecord(P_ID, colour, level);
    record.u.pt.pt = world;
    Store(record, kPointAttribute, node, ok);
}

void StoreLine(const p_3d& start, const p_3d& end, unsigned char colour, int level, short attribute,
               DB_LIST_ENT** node, bool& ok) {
    // MkLine and PLine both arrive here with world ends, so one test covers both, and the
    // comparison does not depend on the view.
    if (p3Equal(start, end, tol)) {
        ok = false;
        return;
    }
    ent record = NewRecord(L_ID, colour, level);
    record.u.li.e1 = start;
    record.u.li.e2 = end;
    Store(record, attribute, node, ok);
}

// The centre is in the coordinates of the view, which exists.
void StoreArc(const p_3d& centre, ViewNo view, double radius, double start, double sweep,
              unsigned char colour, int level, short attribute, DB_LIST_ENT** node, bool& ok) {
    // Written as a negated >= so that a NaN radius is refused as well; radius < kMinArcRadius
    // would let it through. Negative radii fail too, while exactly 1e-5 passes.
    if (!(radius >= kMinArcRadius)) {
        ok = false;
        return;
    }
    ent record = NewRecord(A_ID, colour, level);
    record.u.ar.c = centre;
    record.u.ar.r = radius;
    // Both angles must be in radians by now: MkArc converts its degrees, PArc hands its values on
    // unchanged. Neither is reduced to one turn.
    record.u.ar.sa = start;
    record.u.ar.sw = sweep;
    record.u.ar.view = view.num;
    Store(record, attribute, node, ok);
}

} // namespace

void MkPoint(double x, double y, double z, unsigned char colour, int level, DB_LIST_ENT** node, bool& ok) {
    p_3d world;
    if (!ToWorld(HostPoint(x, y, z), ActiveConstructionView(), world)) {
        ok = false;
        return;
    }
    StorePoint(world, colour, level, node, ok);
}

void PPoint(const HostPoint& point, bool inView, int view, unsigned char colour, int level,
            DB_LIST_ENT** node, bool& ok) {
    // Starting from the given point covers the world case. The view number is then never looked
    // at, so an invalid one does not refuse the point.
    p_3d world = point;
    if (inView && !ToWorld(point, view, world)) {
        ok = false;
        return;
    }
    StorePoint(world, colour, level, node, ok);
}

void MkArc(double x, double y, double z, double radius, double start, double sweep, int view,
           unsigned char colour, int level, short attribute, DB_LIST_ENT** node, bool& ok) {
    ViewNo viewNo;
    if (!ViewExists(view, viewNo)) {
        ok = false;
        return;
    }
    // The centre is stored as given, since arcs are kept in view coordinates. The sweep keeps its
    // sign through the conversion: -90 becomes about -1.5708.
    StoreArc(p_3d{x, y, z}, viewNo, radius, start * kRadiansPerDegree, sweep * kRadiansPerDegree, colour,
             level, attribute, node, ok);
}

void PArc(const HostPoint& centre, bool inView, int view, double radius, double start, double sweep,
          unsigned char colour, int level, short attribute, DB_LIST_ENT** node, bool& ok) {
    ViewNo viewNo;
    HostPoint inViewCentre = centre;
    // Unlike PPoint and PLine, this checks the view even for a world centre, because its number
    // goes into the record. ViewExists has to run first: it fills the viewNo that world_to_view
    // uses.
    if (!ViewExists(view, viewNo) || (!inView && !world_to_view(centre, viewNo, inViewCentre))) {
        ok = false;
        return;
    }
    StoreArc(inViewCentre, viewNo, radius, start, sweep, colour, level, attribute, node, ok);
}

void MkLine(double x1, double y1, double z1, double x2, double y2, double z2, unsigned char colour, int level,
            short attribute, DB_LIST_ENT** node, bool& ok) {
    // Read once, so that both ends are transformed by the same view.
    const ViewNo view = ActiveConstructionView();
    p_3d start;
    p_3d end;
    if (!ToWorld(HostPoint(x1, y1, z1), view, start) || !ToWorld(HostPoint(x2, y2, z2), view, end)) {
        ok = false;
        return;
    }
    StoreLine(start, end, colour, level, attribute, node, ok);
}

void PLine(const HostPoint& start, const HostPoint& end, bool inView, int view, unsigned char colour,
           int level, short attribute, DB_LIST_ENT** node, bool& ok) {
    p_3d worldStart = start;
    p_3d worldEnd = end;
    // Both ends must transform before anything is stored; if the start fails, the end is not
    // tried.
    if (inView && (!ToWorld(start, view, worldStart) || !ToWorld(end, view, worldEnd))) {
        ok = false;
        return;
    }
    StoreLine(worldStart, worldEnd, colour, level, attribute, node, ok);
}

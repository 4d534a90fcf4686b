// Planar contours: chains written as contour records in a view, and arcs built back from them.
#include "host/HostApp.h"
#include "host/HostCore.h"

#include "HostState.h"

#include <cmath>
#include <cstring>

namespace {

// Two view axes whose dot product is within this of +-1 are parallel.
constexpr double kParallelAxes = 1e-9;

// One chain entry in view coordinates, already turned into its direction of travel. centre and
// clockwise count only when arc is true.
struct Element {
    p_3d start;
    p_3d end;
    bool arc;
    p_3d centre;
    bool clockwise;
};

p_3d ToView(const p_3d& world, short view) {
    p_3d out = world;
    world_to_view(world, view, out);
    return out;
}

// The entity of the entry as seen in the view, in the entry's direction; false for an entity that is not
// a line, or an arc whose plane is not the view's.
bool ElementOf(const CHAIN_ENT& entry, short view, Element& element) {
    if (!host::detail::IsLiveNode(entry.e_ptr))
        return false;
    const ent& record = *entry.e_ptr->eptr;
    bool reversedSense = false;
    if (record.type == L_ID) {
        element = {ToView(record.u.li.e1, view), ToView(record.u.li.e2, view), false, {}, false};
    } else if (record.type == A_ID) {
        const ArcData& a = record.u.ar;
        matrix_33 own{};
        matrix_33 target{};
        if (!get_view_matrix(a.view, own) || !get_view_matrix(view, target))
            return false;
        // Dot product of the two views' third axes: 1 for the same facing, -1 for opposite facing,
        // 0 for perpendicular planes. Only values near 1 or -1 keep the arc circular in the target
        // view.
        const double normals =
            own.m[2][0] * target.m[2][0] + own.m[2][1] * target.m[2][1] + own.m[2][2] * target.m[2][2];
        if (std::fabs(std::fabs(normals) - 1.0) > kParallelAxes)
            return false;
        // Seen from the opposite side, a counterclockwise arc turns clockwise.
        reversedSense = normals < 0.0;
        // Arc data is in the arc's own view, so a point goes to world coordinates before the
        // target view.
        const auto inTarget = [&](p_3d p) {
            view_to_world(p, a.view, p);
            return ToView(p, view);
        };
        const double finish = a.sa + a.sw;
        // With centre (0,0), r 2, sa 0 and sw pi/2 in the same view, this gives start (2,0), end
        // (0,2) and counterclockwise. A negative sw or an opposite view flips the sense; both
        // together cancel.
        element = {inTarget({a.c.x + a.r * std::cos(a.sa), a.c.y + a.r * std::sin(a.sa), a.c.z}),
                   inTarget({a.c.x + a.r * std::cos(finish), a.c.y + a.r * std::sin(finish), a.c.z}), true,
                   inTarget(a.c), (a.sw < 0.0) != reversedSense};
    } else {
        return false;
    }
    if (entry.rev == 1) {
        std::swap(element.start, element.end);
        element.clockwise = !element.clockwise;
    }
    return true;
}

void Write(ctour_rec& record, const p_3d& point, const Element* element) {
    std::memset(&record, 0, sizeof record);
    record.x = point.x;
    record.y = point.y;
    record.kind = 'L';
    if (element && element->arc) {
        record.kind = 'A';
        record.cx = element->centre.x;
        record.cy = element->centre.y;
        record.cw = element->clockwise ? 1 : 0;
    }
}

} // namespace

// Writes one record for the chain's start and one for the end of each entry, so n entries need n +
// 1 records. capacity counts from startIndex, not from the beginning of the array. On failure
// count is 0 and z keeps its value, but some records may already be written.
void chain_to_ctour_array(CHAIN* chain, ctour_rec* records, double& z, short view, long capacity,
                          long startIndex, long& count, bool&, bool, double tolerance, bool, bool& ok) {
    ok = false;
    count = 0;
    matrix_33 viewMatrix{};
    if (host::detail::ShouldFail(HostTest::HostCall::ChainToCtourArray) ||
        !host::detail::IsLiveChain(chain) || !chain->start || !records || startIndex < 0 ||
        !get_view_matrix(view, viewMatrix))
        return;
    long written = 0;
    double depth = 0.0;
    const auto inPlane = [&](const p_3d& p) { return std::fabs(p.z - depth) <= tolerance; };
    for (const CHAIN_ENT* entry = chain->start; entry; entry = entry->next) {
        Element element{};
        if (!ElementOf(*entry, view, element))
            return;
        if (written == 0) {
            if (capacity < 1)
                return;
            depth = element.start.z;
            Write(records[startIndex], element.start, nullptr);
            written = 1;
        }
        // Points are compared with the depth of the chain's first point, not with their
        // neighbours, so small steps cannot add up.
        if (!inPlane(element.start) || !inPlane(element.end) || (element.arc && !inPlane(element.centre)))
            return;
        if (written >= capacity)
            return;
        Write(records[startIndex + written], element.end, &element);
        ++written;
    }
    z = depth;
    count = written;
    ok = true;
}

void constr_ns_arc(const p_2d& start, const p_2d& end, const p_2d& centre, bool clockwise, double tolerance,
                   a_2d& arc, bool& ok) {
    ok = false;
    // Counts and can fail under its own call kind; arc stays untouched when it fails here.
    if (host::detail::ShouldFail(HostTest::HostCall::ConstrNsArc))
        return;
    constr_arc_new(start, end, centre, clockwise, tolerance, arc, ok);
}

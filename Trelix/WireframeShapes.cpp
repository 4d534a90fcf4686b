/*
 * Draws rectangles, blocks, cones and cylinders as separate lines, arcs and points in the host
 * database. The larger shapes build on the smaller: a block draws two rectangles and joins them,
 * and a cylinder works out its top and becomes a cone. Rectangles take their depth from the host's
 * global constr_depth, which a block changes for a while and then puts back. The `ok` flag is
 * handed through the calls and ends a shape at the first failure.
 */
#include "WireframeShapes.h"

#include "EntityCreation.h"
#include "HostPointConversion.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "profile/VectorEnt.h"

namespace {

constexpr double kFullCircleDegrees = 360.0;

// Stores the circle (or point) of one cone end and gives the end's side-line point in the view's
// coordinates.
void ConeEnd(const HostPoint& world, double radius, short view, unsigned char colour, int level,
             short attribute, DB_LIST_ENT** node, HostPoint& sidePoint, bool& ok) {
    // The arc is placed by view coordinates, so the centre is converted first.
    HostPoint inView;
    if (!world_to_view(world, ViewNo(view), inView)) {
        ok = false;
        return;
    }
    if (radius <= 0.0) {
        // The point is passed in world coordinates with the flag false, whereas cone passes the
        // side line in view coordinates with the flag true.
        PPoint(world, false, view, colour, level, node, ok);
        sidePoint = inView;
        return;
    }
    MkArc(inView.x, inView.y, inView.z, radius, 0.0, kFullCircleDegrees, view, colour, level, attribute, node,
          ok);
    // This is the circle's point at angle 0: a centre of (5, 2, 3) in the view and a radius of 4
    // give (9, 2, 3).
    sidePoint = HostPoint(inView.x + radius, inView.y, inView.z);
}

} // namespace

void rect(double x1, double y1, double, double x2, double y2, double, unsigned char colour, int level,
          short attribute, bool& ok) {
    const double h = constr_depth;
    // The first corner is repeated at the end so that line i simply runs from corner i to corner i
    // + 1.
    const double corners[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
    DB_LIST_ENT* node = nullptr;
    for (int i = 0; i < 4; ++i) {
        MkLine(corners[i][0], corners[i][1], h, corners[i + 1][0], corners[i + 1][1], h, colour, level,
               attribute, &node, ok);
        if (!ok)
            return;
    }
}

void block(double x1, double y1, double z1, double x2, double y2, double z2, unsigned char colour, int level,
           unsigned char attribute, bool& ok) {
    const double depth = constr_depth;
    // rect ignores its z arguments, so the depth has to be set through the global. There is no
    // early return below, so a failed entity still reaches the line that restores it.
    constr_depth = z1;
    rect(x1, y1, z1, x2, y2, z1, colour, level, attribute, ok);
    if (ok) {
        constr_depth = z2;
        rect(x1, y1, z2, x2, y2, z2, colour, level, attribute, ok);
    }
    const double edges[4][2] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    DB_LIST_ENT* node = nullptr;
    for (int i = 0; ok && i < 4; ++i)
        MkLine(edges[i][0], edges[i][1], z1, edges[i][0], edges[i][1], z2, colour, level, attribute, &node,
               ok);
    constr_depth = depth;
}

void cone(const HostPoint& first, const HostPoint& second, double firstRadius, double secondRadius,
          unsigned char colour, int level, unsigned char attribute, bool& ok) {
    const VectorEnt axis = ToVector(first) - ToVector(second);
    // Ends closer together than tol give no direction from which to find a view.
    if (axis.Length() < tol) {
        ok = false;
        return;
    }
    const VectorEnt unit = axis.UnitVector();
    // Both ends must use the view found here, because the side line joins their points in that
    // view's coordinates.
    short view = 1;
    find_view_k(ToHost(unit), view, true, ok);
    if (!ok)
        return;
    DB_LIST_ENT* node = nullptr;
    HostPoint firstSide;
    ConeEnd(first, firstRadius, view, colour, level, attribute, &node, firstSide, ok);
    if (!ok)
        return;
    HostPoint secondSide;
    ConeEnd(second, secondRadius, view, colour, level, attribute, &node, secondSide, ok);
    if (!ok)
        return;
    PLine(firstSide, secondSide, true, view, colour, level, attribute, &node, ok);
}

// The height is added in the view's coordinates: a base at (1, 2, 3) there with height 10 gets its
// top at (1, 2, 13), which is then taken back to world coordinates for cone. A height of zero
// fails in cone, as the ends coincide.
void cylinder(short view, const HostPoint& base, double radius, double height, unsigned char colour,
              int level, unsigned char attribute, bool& ok) {
    HostPoint top;
    if (!world_to_view(base, ViewNo(view), top)) {
        ok = false;
        return;
    }
    top.z += height;
    if (!view_to_world(top, ViewNo(view), top)) {
        ok = false;
        return;
    }
    cone(base, top, radius, radius, colour, level, attribute, ok);
}

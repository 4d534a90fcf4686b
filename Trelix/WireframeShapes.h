// Wireframe shapes built from point, line and arc entities. A shape stops at the first entity that is not
// stored, with ok false, and leaves the entities stored before it in the database.
#pragma once

#include "host/HostGeometry.h"
#include "profile/TrelixApi.h"

// Four lines around the corners (x1, y1) and (x2, y2) at the construction depth, in the active construction
// view. The two z arguments are not used.
TRELIX_API void rect(double x1, double y1, double, double x2, double y2, double, unsigned char colour,
                     int level, short attribute, bool& ok);
// The rectangles at depths z1 and z2 and the four edges between them. The construction depth is restored
// whatever happens.
TRELIX_API void block(double x1, double y1, double z1, double x2, double y2, double z2, unsigned char colour,
                      int level, unsigned char attribute, bool& ok);
// Ends in world coordinates. Each end is a full circle of its radius about it in the view whose third axis
// points from the second end to the first (a point for a radius of 0 or less), and a side line joins the
// circles at angle 0 of that view.
TRELIX_API void cone(const HostPoint& first, const HostPoint& second, double firstRadius, double secondRadius,
                     unsigned char colour, int level, unsigned char attribute, bool& ok);
// A cone of equal radii from the base (world coordinates) to the point `height` above it along the view's
// third axis.
TRELIX_API void cylinder(short view, const HostPoint& base, double radius, double height,
                         unsigned char colour, int level, unsigned char attribute, bool& ok);

// Stores single point, line and arc entities in the host's database. Points and lines are stored in world
// coordinates; arcs in the coordinates of their view, with the view number in the record. The outcome is
// reported through ok alone: a refused input or a failed store sets it false and stores nothing.
#pragma once

#include "host/Entity.h"
#include "host/HostGeometry.h"
#include "profile/TrelixApi.h"

// (x, y, z) in the active construction view.
TRELIX_API void MkPoint(double x, double y, double z, unsigned char colour, int level, DB_LIST_ENT** node,
                        bool& ok);
// The point in the view's coordinates when inView is set, in world coordinates otherwise.
TRELIX_API void PPoint(const HostPoint& point, bool inView, int view, unsigned char colour, int level,
                       DB_LIST_ENT** node, bool& ok);

// Centre in the view's coordinates; start and sweep in degrees, the sweep signed.
TRELIX_API void MkArc(double x, double y, double z, double radius, double start, double sweep, int view,
                      unsigned char colour, int level, short attribute, DB_LIST_ENT** node, bool& ok);
// Centre in the view's coordinates when inView is set, in world coordinates otherwise; start and sweep in
// radians, the sweep signed.
TRELIX_API void PArc(const HostPoint& centre, bool inView, int view, double radius, double start,
                     double sweep, unsigned char colour, int level, short attribute, DB_LIST_ENT** node,
                     bool& ok);

// End points in the active construction view. A line whose world ends are equal within the host's tol is
// refused.
TRELIX_API void MkLine(double x1, double y1, double z1, double x2, double y2, double z2, unsigned char colour,
                       int level, short attribute, DB_LIST_ENT** node, bool& ok);
// End points in the view's coordinates when inView is set, in world coordinates otherwise; refused like
// MkLine.
TRELIX_API void PLine(const HostPoint& start, const HostPoint& end, bool inView, int view,
                      unsigned char colour, int level, short attribute, DB_LIST_ENT** node, bool& ok);

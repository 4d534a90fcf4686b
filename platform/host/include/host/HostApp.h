// HostApp: views, the main window, colours and the chord tolerance of curves.
#pragma once

#include "host/HostApi.h"
#include "host/HostGeometry.h"
#include "host/Planes.h"

class CWnd;

// Events that the host reports to its add-ins.
constexpr int HOSTEVENT_DB_INIT = 34; // the database has been initialised

HOST_API extern double curve_chord_dev;
HOST_API extern unsigned char main_color;
HOST_API extern unsigned char select_color;

// The view's matrix (its axes as rows); false for a view that does not exist.
HOST_API bool get_view_matrix(short view, matrix_33& matrix);
// Turn a point between a view's coordinates and world coordinates; false (out unchanged) for a view that
// does not exist. `in` and `out` may be the same object.
HOST_API bool view_to_world(const p_3d& in, ViewNo view, p_3d& out);
HOST_API bool world_to_view(const p_3d& in, ViewNo view, p_3d& out);
HOST_API bool view_to_world(const HostPoint& in, ViewNo view, HostPoint& out);
HOST_API bool world_to_view(const HostPoint& in, ViewNo view, HostPoint& out);
// The first view (by number) whose third axis is the unit vector of `direction`, each element within
// kMatrixMatch. When none has it and `create` is set, adds an unnamed construction plane whose third axis it
// is, with a new view: its first axis is the world axis least along the direction, made perpendicular to
// it, and its second the third crossed with the first (right-handed). ok false (view unchanged) for a zero
// direction, when no view has it and none is created, or when the plane is not added.
HOST_API void find_view_k(const p_3d& direction, short& view, bool create, bool& ok);

// The host's main window; null while the host has none.
HOST_API CWnd* get_MainFrame();
HOST_API void repaint_graphics();

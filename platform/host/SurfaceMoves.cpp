// translate_silent on the stand-in's surfaces: the shape's placement is moved, its parameters stay.
#include "host/HostApp.h"
#include "host/HostCore.h"

#include "HostState.h"
#include "SurfaceShapes.h"

namespace {

using host::detail::operator+;
using host::detail::operator-;
using host::detail::operator*;

constexpr int kMoveMode = 0;
constexpr int kCopyMode = 1;

// Row i of a view matrix is the view's axis i in world coordinates.
p_3d Row(const matrix_33& m, int i) {
    return {m.m[i][0], m.m[i][1], m.m[i][2]};
}

// World position -> fromView coordinates, offset by (to - from), -> world from toView coordinates.
struct ViewMove {
    matrix_33 fromAxes;
    matrix_33 toAxes;
    p_3d offset;

    // For directions: the offset is left out, since an axis turns with the views but is not
    // displaced.
    p_3d Turn(const p_3d& w) const { return ToWorld(InFromView(w)); }
    p_3d Point(const p_3d& w) const { return ToWorld(InFromView(w) + offset); }

private:
    // The dot products give view coordinates because the rows are taken to be perpendicular unit
    // vectors.
    p_3d InFromView(const p_3d& w) const {
        return {host::detail::Dot(Row(fromAxes, 0), w), host::detail::Dot(Row(fromAxes, 1), w),
                host::detail::Dot(Row(fromAxes, 2), w)};
    }
    p_3d ToWorld(const p_3d& q) const {
        return q.x * Row(toAxes, 0) + q.y * Row(toAxes, 1) + q.z * Row(toAxes, 2);
    }
};

// Changes the record passed in, which the caller supplies as a copy. The surface's u and v limits
// stay valid because just origin and axes change.
bool MoveShape(ent& record, const ViewMove& move) {
    auto shape = host::detail::ReadShape(record.u.sf);
    if (record.type != SURF_ID || !shape)
        return false;
    host::detail::ShapePlacement& frame = shape->placement;
    frame = {move.Point(frame.origin), move.Turn(frame.xAxis), move.Turn(frame.yAxis), frame.parameter};
    host::detail::WriteShape(record.u.sf, *shape);
    return true;
}

} // namespace

// Works on copies, so the checks and the first MoveShape can fail without changing the database.
// On success *node is a new node in both modes, and in move mode the old one is deleted, so
// callers must go on with *node.
void translate_silent(DB_LIST_ENT** node, bool, int mode, const HostPoint& from, const HostPoint& to,
                      short fromView, short toView, bool& ok, bool) {
    ok = false;
    if (host::detail::ShouldFail(HostTest::HostCall::TranslateSilent))
        return;
    ViewMove move{};
    if (!node || !host::detail::IsLiveNode(*node) || (mode != kMoveMode && mode != kCopyMode) ||
        !get_view_matrix(fromView, move.fromAxes) || !get_view_matrix(toView, move.toAxes))
        return;
    // Both positions count as view coordinates. With the Top view on both sides, from (0,0,0) to
    // (0,0,5) shifts the surface by 5 along world z.
    move.offset = p_3d(to) - p_3d(from);
    ent moved = *(*node)->eptr;
    if (!MoveShape(moved, move))
        return;

    // A trimmed surface refers to a base surface, which has to go along. A move overwrites the
    // base in place, so pointers to it stay good; a copy gets a base of its own, so the original
    // keeps its place. This comes before the insert below, so that the stored record carries the
    // right base pointer.
    if (moved.u.sf.kind == SURF_KIND_TRIMMED && host::detail::IsLiveNode(moved.u.sf.base_eptr)) {
        ent base = *moved.u.sf.base_eptr->eptr;
        if (MoveShape(base, move)) {
            if (mode == kMoveMode)
                *moved.u.sf.base_eptr->eptr = base;
            else
                moved.u.sf.base_eptr = host::detail::InsertEntity(base);
        }
    }

    DB_LIST_ENT* old = *node;
    DB_LIST_ENT* fresh = host::detail::InsertEntity(moved);
    if (mode == kMoveMode) {
        // The moved surface keeps its id, so look-ups by id still find it. The id must be read
        // before the old node is deleted.
        fresh->eptr->id = old->eptr->id;
        delete_ent(old, false, false, true, nullptr, false);
    }
    *node = fresh;
    ok = true;
}

// HostCore: the entity database, selection bits, chains, the current operation and the attributes.
// Functions that answer an int return 0 for success.
#pragma once

#include "host/Chain.h"
#include "host/ContourRecord.h"
#include "host/Entity.h"
#include "host/Groups.h"
#include "host/HostApi.h"
#include "host/HostGeometry.h"
#include "host/Operation.h"
#include "host/Xform.h"

// First and last node of the database; both null while it is empty.
HOST_API extern DB_LIST_ENT* db_start;
HOST_API extern DB_LIST_ENT* db_end;
HOST_API extern attributes main_attrib;
HOST_API extern double constr_depth;
HOST_API extern operation cur_op;
HOST_API extern TpOpMgr TpMainOpMgr;
HOST_API extern TpGrpMgr TpMainGrpMgr;

// Stores a copy of the record as a new entity with the next id, the colour, level and attributes; sets
// the record's id, node and alive bit, returns the node through `node` (when not null) and sets ok.
// `mode` and `redraw` are ignored.
HOST_API void store_ent(ent& record, DB_LIST_ENT** node, short mode, unsigned char color, int level,
                        const attributes& attrib, bool& ok, bool redraw);
// Reads the first live entity from *cursor on whose type has a bit in typeMask (and, when selectedOnly is
// set, whose selection bit `bit` is on); sets *found to its node and *cursor to the node after it.
// ok false (and *found and *cursor null) when there is none.
HOST_API void get_raw_ent(bool selectedOnly, DB_LIST_ENT** cursor, DB_LIST_ENT** found, ent& out, short bit,
                          long typeMask, bool& ok);
// As get_raw_ent, reading only the association entities (ASSOC_ID) of the operation with id opId.
HOST_API void get_ent_assoc(DB_LIST_ENT** cursor, DB_LIST_ENT** found, ent& out, long opId, bool& ok);
// Copies the node's entity into `out`; non-zero for a null, unknown or deleted node.
HOST_API int get_ent_from_eptr(DB_LIST_ENT* node, ent& out);
// Writes the record over the stored entity it names (its node and id); non-zero when it names none.
// `mode` is ignored.
HOST_API int rewrite_ent(ent& record, int mode);
// Deletes the node's entity (unlinks it from the database), or blanks it when `blank` is set. `done`
// (when not null) tells whether anything happened. Non-zero for a null, unknown or deleted node. The
// entity's associations stay either way: `redraw`, `keepAssociations` and `undo` are ignored.
HOST_API int delete_ent(DB_LIST_ENT* node, bool redraw, bool blank, bool keepAssociations, bool* done,
                        bool undo);

// Association kind that ties a geometry entity to an operation.
constexpr int ASSOC_KIND_OPERATION_GEOMETRY = 2;
// Stores the association record as a new entity with the next id, keeping its colour, level, attributes
// and selection bits apart from the alive bit, which the store sets; sets the record's id and node and
// returns the node through `node` (when not null; its value on entry is ignored, as is `kind`). ok false,
// nothing stored, for a record that is not an association (ASSOC_ID) or whose operation (op_idn) is not in
// the operation list or whose entity (ent_idn) is not a live entity.
HOST_API void store_ent_assoc(ent& record, DB_LIST_ENT** node, int kind, bool& ok);

// Fixes the transform that the following xform_store_ent calls apply (the type is only kept).
HOST_API void xform_setup(const xform_record& transform, xform_type type);
// Stores a transformed copy of the record's point, line or arc with a new id and selection bit 14 on, and
// makes the record that copy; *node (when not null) becomes its node. An arc is copied only when the
// transform keeps its view's normal, that is maps the view's plane onto a parallel plane as a similarity,
// so that the copy is an arc of the same view. ok false, nothing stored, for other entities or before
// any xform_setup. `redraw` is ignored.
HOST_API void xform_store_ent(ent& record, bool& ok, DB_LIST_ENT** node, bool redraw);

HOST_API bool sel_bit_is_on(const ent& record, int bit);
HOST_API void sel_bit_turn_on(ent& record, int bit);
HOST_API void sel_bit_turn_off(ent& record, int bit);

// Construction in the plane, on infinite lines. A line shorter than the host's tol has no direction: the call
// fails with ok false and its outputs untouched.

// Sine of the angle at or below which two lines count as parallel.
constexpr double kParallelSine = 1e-9;
// The intersection of the two lines, with its parameters along each (0 at the start, 1 at the end). Lines
// that are parallel give ok false.
HOST_API void l_ints(const l_2d& first, const l_2d& second, p_2d& point, double& firstT, double& secondT,
                     bool& ok);
// The line moved by `distance` along its normal, to the side on which `side` lies; a side point within tol of
// the line gives ok false.
HOST_API void l_offset(const l_2d& line, double distance, const p_2d& side, l_2d& out, bool& ok);
// The arc about `centre` from `start` to `end`, clockwise (negative sweep) when `clockwise` is set: radius
// the distance of start, start angle in [0, 2pi), sweep the turn to the end's angle in that direction, a full
// turn when the ends are within `tolerance`. ok false (arc untouched) when the radius is not above the
// tolerance or the end lies off the circle by more than it.
HOST_API void constr_arc_new(const p_2d& start, const p_2d& end, const p_2d& centre, bool clockwise,
                             double tolerance, a_2d& arc, bool& ok);

// Creates an empty chain (type 0) and registers it with the chain recorder under the source position.
HOST_API int RecordBoundaries_Add_Chain(const char* sourceFile, const char* function, int line, CHAIN** chain,
                                        bool open);
// Adds the stored entity of the record to the chain, after *position when `after` is set, before it
// otherwise (a null position: at the chain's end, or start). `direction` names the end of the entity that
// meets the chain there, 0 its start and 1 its end: appended, the entry runs from that end; inserted before,
// it runs into it. *position becomes the new entry. `mode` and `index` are ignored.
HOST_API int add_curve_to_chain(const ent& record, int direction, bool after, int mode, CHAIN* chain,
                                CHAIN_ENT** position, int index);
HOST_API CHAIN_ENT* last_chain_curve(CHAIN* chain);
// Start (end 0) or end (end 1) point of the chain, in world coordinates; non-zero for an empty chain.
HOST_API int chain_endpoint(CHAIN* chain, int end, p_3d& point);
// Marks the chain closed when its ends lie within the tolerance, open otherwise.
HOST_API void set_chain_closed(CHAIN* chain, double tolerance);
HOST_API void reverse_chain(CHAIN* chain);
// Frees one chain and its entries (not the chains after it) and nulls the pointer.
HOST_API void free_chain(CHAIN** chain);
// Frees a whole list of chains and nulls the pointer.
HOST_API void free_chains(CHAIN** chains);

// The database nodes of the chain's entries, in chain order, in an array the host owns (kept until the
// reset). `hostOption` is ignored. No array (null, count 0) for a chain the host does not know.
HOST_API void chain_to_eptrs(CHAIN* chain, bool hostOption, DB_LIST_ENT**& nodes, long& count);
// Writes the chain as a planar contour in the view's coordinates from records[startIndex]: that record
// holds the start point (kind 'L'), each following one element of a line ('L') or arc ('A': centre and
// clockwise flag as seen in the view) ending at its point; reversed entries run from their entity's end.
// z is the contour's depth in the view, count the number of records written. ok false (records beyond the
// start index undefined) when an element leaves the view's plane by more than the tolerance (or an arc's
// plane is not the view's), when more than `capacity` records would be needed, for entities other than
// lines and arcs and for an empty chain. `flag` is left as it is; `option1` and `option2` are ignored.
HOST_API void chain_to_ctour_array(CHAIN* chain, ctour_rec* records, double& z, short view, long capacity,
                                   long startIndex, long& count, bool& flag, bool option1, double tolerance,
                                   bool option2, bool& ok);
// As constr_arc_new, for the arcs of contour records.
HOST_API void constr_ns_arc(const p_2d& start, const p_2d& end, const p_2d& centre, bool clockwise,
                            double tolerance, a_2d& arc, bool& ok);
// Stores a copious-data entity (CD_ID) holding a copy of the points' bytes, which the host owns until the
// reset, reporting `reportedBytes` data bytes and carrying the tag. `form`, `scale`, `mode`, `limit`,
// `flags` and `attachTo` are ignored. ok false for a negative count or missing points.
HOST_API void make_copious_data_from_pts(short tag, int form, const p_3d* points, long count, double scale,
                                         int mode, long limit, int flags, short reportedBytes,
                                         DB_LIST_ENT* attachTo, DB_LIST_ENT*& node, bool& ok);

// Moves the entity of *node (mode 0) or stores a moved copy of it (mode 1): a point taken in fromView's
// coordinates to `from` lands at `to` in toView's coordinates, so the entity also turns from one view's
// frame into the other's. Mode 0 stores the moved entity under its id in a new node and deletes the old
// one; either way *node becomes the new node. A trimmed surface takes its base surface along (moved in
// place, or copied). Only surfaces the stand-in can evaluate are moved; ok false for anything else, an
// unknown view or node, or another mode. The two flags are ignored.
HOST_API void translate_silent(DB_LIST_ENT** node, bool hostFlag, int mode, const HostPoint& from,
                               const HostPoint& to, short fromView, short toView, bool& ok, bool silent);

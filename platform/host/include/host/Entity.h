// The host's entity record and database node. Offsets are the host's; the data area from byte 104 is read
// according to the entity type, through the layouts below (names are this stand-in's, positions the host's).
#pragma once

#include "host/HostGeometry.h"
#include "host/OperationRecord.h"

#include <cstddef>
#include <cstdint>

struct DB_LIST_ENT;

// Entity types (bit values).
constexpr std::int32_t P_ID = 1;
constexpr std::int32_t L_ID = 2;
constexpr std::int32_t A_ID = 4;
constexpr std::int32_t S_ID = 8;    // parametric spline
constexpr std::int32_t NB_ID = 128; // NURBS spline
constexpr std::int32_t SURF_ID = 256;
constexpr std::int32_t SOLID_ID = 0x10000;
constexpr std::int32_t PMESH_ID = 0x100000; // polygon mesh
constexpr std::int32_t CD_ID = 2048;        // copious data
constexpr std::int32_t OP_ID = 8192;        // operation
constexpr std::int32_t ASSOC_ID = 16384;

// Selection bit that marks a live database entity: the store sets it, a deletion clears it.
constexpr int ALIVE_BIT = 1;
// Selection bits are numbered 0 to kSelectionBitCount - 1; other numbers are never on.
constexpr int kSelectionBitCount = 384;

struct attributes {
    unsigned char raw[16];
};

struct PointData {
    p_3d pt; // world coordinates
};

struct LineData {
    p_3d e1; // start, world coordinates
    p_3d e2; // end, world coordinates
};

struct ArcData {
    unsigned char hostData[48];
    p_3d c;    // centre, in the coordinates of the arc's view
    double r;  // radius
    double sa; // start angle, radians
    double sw; // signed sweep, radians
    std::int16_t view;
};

// A control point of a spline, in world coordinates, with its rational weight (greater than 0).
struct SplineControlPoint {
    p_3d p;
    double w;
};

constexpr int kMaxSplineControlPoints = 375;

// Both spline types (S_ID, NB_ID) in this stand-in's one form: `segments` rational Bezier pieces of
// `degree`, neighbours sharing their end control point (degree * segments + 1 points), each piece over an
// equal share of [t0, t1].
struct SplineData {
    unsigned char hostData[48];
    double t0;             // 152: parameter range start
    double t1;             // 160: parameter range end
    std::int32_t degree;   // 168
    std::int32_t segments; // 172
    SplineControlPoint cp[kMaxSplineControlPoints];
};

struct CopiousData {
    std::int16_t tag; // 104: the caller's tag
    unsigned char hostData[22];
    std::int16_t nbytes; // number of data bytes the entity reports
    unsigned char pad[6];
    unsigned char* data;
};

// Surface data of a surface entity (SURF_ID); copied whole when the surface kernel works on it.
struct surf_type {
    std::uint8_t kind; // 0: SURF_KIND_TRIMMED for a trimmed surface
    unsigned char hostData1[5];
    std::uint8_t flags; // 6: SURF_NORMAL_REVERSED reverses the normal
    unsigned char hostData7;
    double min_u; // 8
    double max_u; // 16
    double min_v; // 24
    double max_v; // 32
    unsigned char hostData40[80];
    double flatness1; // 120
    double flatness2; // 128
    unsigned char hostData136[16];
    DB_LIST_ENT* base_eptr; // 152: database node of the base surface
    unsigned char hostData160;
    std::uint8_t outer_trimmed; // 161: non-zero when the outer boundary is trimmed
    unsigned char hostData162[2];
    std::int32_t loop_dir; // 164: the loop directory starts at trim[2 * loop_dir]
    double* trim;          // 168: parameter pairs (u, v) of the trim loops, and the loop directory
    unsigned char hostData176[16];
    std::int32_t num_loops; // 192
    unsigned char hostData196[36];
};

constexpr std::uint8_t SURF_KIND_TRIMMED = 10;
constexpr std::uint8_t SURF_NORMAL_REVERSED = 4;

// One entry of a trim array's loop directory (8 bytes, where two doubles of the array would be).
struct trim_loop_dir {
    std::int32_t first; // index of the loop's first pair
    std::int32_t count; // TRIM_LOOP_SKIPPED, or the number of pairs less one (in TRIM_LOOP_COUNT_MASK)
};

constexpr std::int32_t TRIM_LOOP_SKIPPED = 0x40000000;
constexpr std::int32_t TRIM_LOOP_COUNT_MASK = 0x3FFFFFFF;

struct AssociationData {
    std::int32_t op_idn;  // operation id
    std::int32_t ent_idn; // id of the associated entity
    std::int32_t info[3];
    std::int32_t pad;
    std::int64_t value;
    std::int64_t op_eptr;
    std::int16_t kind;
};

union EntityData {
    unsigned char raw[12104];
    PointData pt;
    LineData li;
    ArcData ar;
    SplineData sp;
    CopiousData cd;
    AssociationData as;
    surf_type sf;
    operation op; // operation entity (OP_ID)
};

struct ent {
    std::int32_t type;  // 0
    std::int16_t flags; // 4
    std::uint8_t color; // 6
    std::uint8_t pad7;
    std::int32_t level; // 8
    std::int32_t pad12;
    attributes attrib; // 16
    DB_LIST_ENT* eptr; // 32: the entity's database node
    unsigned char hostData40[4];
    std::int32_t link_kind;                    // 44: 2 in an association entity
    std::int32_t sub_id;                       // 48: host value of the entity, carried into its associations
    std::int32_t id;                           // 52: entity id, 0 when not stored
    unsigned char sel[kSelectionBitCount / 8]; // 56: selection bits
    EntityData u;                              // 104
};

struct DB_LIST_ENT {
    DB_LIST_ENT* next;  // 0
    DB_LIST_ENT* prev;  // 8: the node stored before this one
    ent* eptr;          // 16: the node's entity record
    std::int32_t state; // 24: host state (deleted, blanked)
    std::int32_t pad;
};

static_assert(sizeof(attributes) == 16);
static_assert(sizeof(EntityData) == sizeof(operation));
static_assert(sizeof(ent) == 12208);
static_assert(offsetof(ent, type) == 0 && offsetof(ent, flags) == 4 && offsetof(ent, color) == 6);
static_assert(offsetof(ent, level) == 8 && offsetof(ent, attrib) == 16 && offsetof(ent, eptr) == 32);
static_assert(offsetof(ent, link_kind) == 44 && offsetof(ent, sub_id) == 48);
static_assert(offsetof(ent, id) == 52 && offsetof(ent, sel) == 56 && offsetof(ent, u) == 104);
static_assert(offsetof(ent, u) + offsetof(LineData, e1) == 104 &&
              offsetof(ent, u) + offsetof(LineData, e2) == 128);
static_assert(offsetof(ent, u) + offsetof(ArcData, c) == 152 &&
              offsetof(ent, u) + offsetof(ArcData, r) == 176);
static_assert(offsetof(ent, u) + offsetof(ArcData, sa) == 184 &&
              offsetof(ent, u) + offsetof(ArcData, sw) == 192);
static_assert(offsetof(ent, u) + offsetof(ArcData, view) == 200);
static_assert(offsetof(ent, u) + offsetof(SplineData, t0) == 152 &&
              offsetof(ent, u) + offsetof(SplineData, t1) == 160);
static_assert(offsetof(ent, u) + offsetof(SplineData, degree) == 168 &&
              offsetof(ent, u) + offsetof(SplineData, cp) == 176);
static_assert(sizeof(SplineData) <= sizeof(EntityData::raw));
static_assert(offsetof(ent, u) + offsetof(CopiousData, nbytes) == 128);
static_assert(offsetof(ent, u) + offsetof(CopiousData, data) == 136);
static_assert(offsetof(ent, u) + offsetof(AssociationData, ent_idn) == 108);
static_assert(offsetof(ent, u) + offsetof(AssociationData, info) == 112);
static_assert(offsetof(ent, u) + offsetof(AssociationData, value) == 128);
static_assert(offsetof(ent, u) + offsetof(AssociationData, op_eptr) == 136);
static_assert(offsetof(ent, u) + offsetof(AssociationData, kind) == 144);
static_assert(sizeof(surf_type) == 232 && sizeof(trim_loop_dir) == 8);
static_assert(offsetof(surf_type, flags) == 6 && offsetof(surf_type, min_u) == 8 &&
              offsetof(surf_type, max_u) == 16);
static_assert(offsetof(surf_type, min_v) == 24 && offsetof(surf_type, max_v) == 32);
static_assert(offsetof(surf_type, flatness1) == 120 && offsetof(surf_type, flatness2) == 128);
static_assert(offsetof(surf_type, base_eptr) == 152 && offsetof(surf_type, outer_trimmed) == 161);
static_assert(offsetof(surf_type, loop_dir) == 164 && offsetof(surf_type, trim) == 168);
static_assert(offsetof(surf_type, num_loops) == 192);
static_assert(offsetof(ent, u) + offsetof(EntityData, sf) == 104);
static_assert(offsetof(DB_LIST_ENT, prev) == 8 && offsetof(DB_LIST_ENT, eptr) == 16);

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
constexpr std::int32_t S_ID = 8;  // parametric spline
constexpr std::int32_t NB_ID = 128;  // NURBS spline
constexpr std::int32_t SURF_ID = 256;
constexpr std::int32_t CD_ID = 2048;  // copious data
constexpr std::int32_t OP_ID = 8192;  // operation
constexpr std::int32_t ASSOC_ID = 16384;

// Selection bit that marks a live database entity: the store sets it, a deletion clears it.
constexpr int ALIVE_BIT = 1;
// Selection bits are numbered 0 to kSelectionBitCount - 1; other numbers are never on.
constexpr int kSelectionBitCount = 384;

struct attributes {
    unsigned char raw[16];
};

struct PointData {
    p_3d pt;  // world coordinates
};

struct LineData {
    p_3d e1;  // start, world coordinates
    p_3d e2;  // end, world coordinates
};

struct ArcData {
    unsigned char hostData[48];
    p_3d c;        // centre, in the coordinates of the arc's view
    double r;      // radius
    double sa;     // start angle, radians
    double sw;     // signed sweep, radians
    std::int16_t view;
};

struct SplineData {
    unsigned char hostData[48];
    double t0;  // parameter range start
    double t1;  // parameter range end
};

struct CopiousData {
    unsigned char hostData[24];
    std::int16_t nbytes;  // number of data bytes the entity reports
    unsigned char pad[6];
    unsigned char* data;
};

struct AssociationData {
    std::int32_t op_idn;   // operation id
    std::int32_t ent_idn;  // id of the associated entity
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
    operation op;  // operation entity (OP_ID)
};

struct ent {
    std::int32_t type;    // 0
    std::int16_t flags;   // 4
    std::uint8_t color;   // 6
    std::uint8_t pad7;
    std::int32_t level;   // 8
    std::int32_t pad12;
    attributes attrib;    // 16
    DB_LIST_ENT* eptr;    // 32: the entity's database node
    unsigned char hostData40[12];
    std::int32_t id;      // 52: entity id, 0 when not stored
    unsigned char sel[kSelectionBitCount / 8];  // 56: selection bits
    EntityData u;         // 104
};

struct DB_LIST_ENT {
    DB_LIST_ENT* next;    // 0
    DB_LIST_ENT* prev;    // 8: the node stored before this one
    ent* eptr;            // 16: the node's entity record
    std::int32_t state;   // 24: host state (deleted, blanked)
    std::int32_t pad;
};

static_assert(sizeof(attributes) == 16);
static_assert(sizeof(EntityData) == sizeof(operation));
static_assert(sizeof(ent) == 12208);
static_assert(offsetof(ent, type) == 0 && offsetof(ent, flags) == 4 && offsetof(ent, color) == 6);
static_assert(offsetof(ent, level) == 8 && offsetof(ent, attrib) == 16 && offsetof(ent, eptr) == 32);
static_assert(offsetof(ent, id) == 52 && offsetof(ent, sel) == 56 && offsetof(ent, u) == 104);
static_assert(offsetof(ent, u) + offsetof(LineData, e1) == 104 && offsetof(ent, u) + offsetof(LineData, e2) == 128);
static_assert(offsetof(ent, u) + offsetof(ArcData, c) == 152 && offsetof(ent, u) + offsetof(ArcData, r) == 176);
static_assert(offsetof(ent, u) + offsetof(ArcData, sa) == 184 && offsetof(ent, u) + offsetof(ArcData, sw) == 192);
static_assert(offsetof(ent, u) + offsetof(ArcData, view) == 200);
static_assert(offsetof(ent, u) + offsetof(SplineData, t0) == 152 && offsetof(ent, u) + offsetof(SplineData, t1) == 160);
static_assert(offsetof(ent, u) + offsetof(CopiousData, nbytes) == 128);
static_assert(offsetof(ent, u) + offsetof(CopiousData, data) == 136);
static_assert(offsetof(ent, u) + offsetof(AssociationData, ent_idn) == 108);
static_assert(offsetof(ent, u) + offsetof(AssociationData, info) == 112);
static_assert(offsetof(ent, u) + offsetof(AssociationData, value) == 128);
static_assert(offsetof(ent, u) + offsetof(AssociationData, op_eptr) == 136);
static_assert(offsetof(ent, u) + offsetof(AssociationData, kind) == 144);
static_assert(offsetof(DB_LIST_ENT, prev) == 8 && offsetof(DB_LIST_ENT, eptr) == 16);

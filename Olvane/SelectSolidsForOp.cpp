// The picked entities are tied to the operation by association entities; the operation's entity then
// counts the associations stored. An association carries the picked entity's own values (its int32 at
// byte 48, its type and its database node), read from the entity after it has been read, not from the
// blank work record.
#include "FollowUpActions.h"

#include "LegacyOpConversion.h"

#include "host/HostApp.h"
#include "host/HostCore.h"
#include "host/HostCoreBase.h"
#include "host/Selection.h"

#include <cstdint>

namespace {

constexpr long kSolidSurfaceMeshMask = SOLID_ID | SURF_ID | PMESH_ID;
static_assert(kSolidSurfaceMeshMask == 1114368);
constexpr int kArrayGrowth = 10;
// Selection bits of a new association: marked live, and not marked blanked.
constexpr int kAssociationOnBit = 1;
constexpr int kAssociationOffBit = 256;
constexpr std::int32_t kAssociationLinkKind = 2;
constexpr std::int16_t kAssociationDataKind = 9;

std::int64_t NodeValue(const DB_LIST_ENT* node) {
    return static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(node));
}

ent AssociationOf(const ent& picked, const ent& operationEntity) {
    ent association{};
    association.type = ASSOC_ID;
    association.color = select_color;
    association.level = main_level;
    association.attrib = main_attrib;
    association.link_kind = kAssociationLinkKind;
    sel_bit_turn_on(association, kAssociationOnBit);
    sel_bit_turn_off(association, kAssociationOffBit);
    AssociationData& data = association.u.as;
    data.op_idn = cur_op.op_idn;
    data.ent_idn = picked.id;
    data.info[0] = picked.sub_id;
    data.info[1] = picked.type;
    data.info[2] = picked.type;
    data.value = NodeValue(picked.eptr);
    data.op_eptr = NodeValue(operationEntity.eptr);
    data.kind = kAssociationDataKind;
    return association;
}

} // namespace

void SelectSolidsForOp() {
    StoreCurrentOp();
    HostGaf::UtArray<DB_LIST_ENT*> picked(kArrayGrowth);
    bool ok = false;
    SelectEnts(L"Select solid, surface or pmesh entity to process.", kSolidSurfaceMeshMask, ok,
               HOST_PRESEL_IGNORE, picked, true);
    clearprompt();
    set_clr_sel_bits(0, 4, 0, 5, kSolidSurfaceMeshMask, true, false);
    if (!ok || picked.IsEmpty())
        return;

    auto& operations = TpMainOpMgr.GetMainOpList();
    const long opId = cur_op.op_idn;
    ent operationEntity{};
    if (!operations.DatabaseRetrieve(opId, operationEntity, false, true))
        return; // no operation entity to tie the picks to

    std::int32_t count = 0;
    DB_LIST_ENT* associationNode = nullptr;
    bool stored = true;
    for (int i = 0; i < picked.GetSize(); ++i) {
        ent work{};
        if (get_ent_from_eptr(picked[i], work) != 0)
            continue;
        ent association = AssociationOf(work, operationEntity);
        store_ent_assoc(association, &associationNode, ASSOC_KIND_OPERATION_GEOMETRY, stored);
        if (stored)
            ++count;
    }

    if (!operations.DatabaseRetrieve(opId, operationEntity, false, true))
        return;
    operationEntity.u.op.geo_count = count;
    operationEntity.u.op.geo_count2 = count;
    operationEntity.u.op.geo_valid = 1;
    ConvertLegacyOp();
    operations.UpdateListAndDB(operationEntity, true, true);
}

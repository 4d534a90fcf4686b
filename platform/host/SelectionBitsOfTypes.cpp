// Setting and clearing selection bits across the database, by entity type; every call is recorded.
#include "host/HostApp.h"
#include "host/HostCore.h"

#include "HostState.h"

namespace {

std::vector<HostTest::SelectionBitsCall>& TheCalls() {
    static std::vector<HostTest::SelectionBitsCall> calls;
    return calls;
}

// Any non-zero state sets the bit. A bit outside the bitmap is ignored by the functions called
// here.
void SetBit(ent& record, int state, int bit) {
    if (state != 0)
        sel_bit_turn_on(record, bit);
    else
        sel_bit_turn_off(record, bit);
}

} // namespace

// The second pair is applied after the first, so it wins when both name the same bit: states 1
// then 0 on bit 3 leave it off. redraw and flag are logged but have no other effect.
void set_clr_sel_bits(int firstState, int firstBit, int secondState, int secondBit, long typeMask,
                      bool redraw, bool flag) {
    TheCalls().push_back({firstState, firstBit, secondState, secondBit, typeMask, redraw, flag});
    for (DB_LIST_ENT* node = db_start; node; node = node->next) {
        // A reference, so the bits change directly in the database record.
        ent& record = *node->eptr;
        // A type mask of 0 matches no record; the call is logged all the same.
        if ((static_cast<long>(record.type) & typeMask) == 0)
            continue;
        SetBit(record, firstState, firstBit);
        SetBit(record, secondState, secondBit);
    }
}

std::vector<HostTest::SelectionBitsCall> HostTest::SelectionBitsCalls() {
    return TheCalls();
}

void host::detail::ResetSelectionBitsCalls() {
    TheCalls().clear();
}

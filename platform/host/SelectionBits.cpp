// Selection bits of an entity record: a bitmap in the record, bit n in byte n / 8.
#include "host/HostCore.h"

namespace {

bool InRange(int bit) {
    return bit >= 0 && bit < kSelectionBitCount;
}

unsigned char Mask(int bit) {
    return static_cast<unsigned char>(1u << (bit % 8));
}

} // namespace

bool sel_bit_is_on(const ent& record, int bit) {
    return InRange(bit) && (record.sel[bit / 8] & Mask(bit)) != 0;
}

void sel_bit_turn_on(ent& record, int bit) {
    if (InRange(bit))
        record.sel[bit / 8] |= Mask(bit);
}

void sel_bit_turn_off(ent& record, int bit) {
    if (InRange(bit))
        record.sel[bit / 8] &= static_cast<unsigned char>(~Mask(bit));
}

/*
 * Stores byte blocks as copious data entities and reads them back. The bytes travel in groups of
 * 24, the size of a point of three doubles, so a block is padded with zeros and its reported size
 * differs from the length given. The round trip goes from MemoryBlockToCopiousDataEntity through
 * the host record to CopiousDataEntityToMemoryBlock, and the other tests cover refused lengths, a
 * failing host call and unsuitable records.
 */
#include "peloconversions.h"

#include "FreshHost.h"

#include "host/HostCore.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using CopiousDataTest = FreshHost;

// Neighbouring bytes differ and the sequence repeats only after 256 bytes, so shifted data shows
// up. The first values are 1, 8 and 15, which stand out from zero padding.
std::vector<unsigned char> Pattern(int length) {
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i * 7 + 1);
    return bytes;
}

TEST_F(CopiousDataTest, BlocksArePaddedToWholeGroupsAndReadBack) {
    struct Case {
        int length;
        int storedPoints;
        int reported;
    };
    // The number of points is length / 24 + 1, so a length that already fills its groups gets one
    // more: 24 gives 2 points and 48 bytes. The reported size stops at 32767: 32760 gives 1366
    // points, or 32784 bytes, but reports 32767.
    for (const Case& c : {Case{0, 1, 24}, Case{10, 1, 24}, Case{24, 2, 48}, Case{48, 3, 72},
                          Case{32760, 1366, 32767}, Case{32767, 1366, 32767}}) {
        const auto bytes = Pattern(c.length);
        DB_LIST_ENT* node = nullptr;
        ASSERT_TRUE(MemoryBlockToCopiousDataEntity(5, bytes.data(), c.length, node)) << c.length;
        ent record{};
        ASSERT_EQ(get_ent_from_eptr(node, record), 0);
        EXPECT_EQ(record.type, CD_ID);
        EXPECT_EQ(record.u.cd.tag, 5);
        EXPECT_EQ(record.u.cd.nbytes, c.reported) << c.length;

        unsigned char* block = nullptr;
        ASSERT_TRUE(CopiousDataEntityToMemoryBlock(record, &block));
        // The block comes from new[] and belongs to the caller.
        const std::unique_ptr<unsigned char[]> owned(block);
        // An empty vector may return a null data pointer, which memcmp must not be given even for
        // zero bytes.
        if (c.length > 0) {
            EXPECT_EQ(std::memcmp(block, bytes.data(), static_cast<std::size_t>(c.length)), 0) << c.length;
        }
        for (int i = c.length; i < c.reported; ++i)
            ASSERT_EQ(block[i], 0) << c.length << " byte " << i;
        // The whole padded block went to the host, also past what the entity reports.
        const unsigned char* stored = record.u.cd.data;
        for (int i = c.length; i < c.storedPoints * 24; ++i)
            ASSERT_EQ(stored[i], 0) << c.length << " byte " << i;
    }
}

TEST_F(CopiousDataTest, RefusesLengthsItCannotReadBackWhole) {
    const auto bytes = Pattern(32768);
    DB_LIST_ENT* node = nullptr;
    // The buffer really holds 32768 bytes, so it is the length alone that is refused, being one
    // more than the size an entity can report.
    EXPECT_FALSE(MemoryBlockToCopiousDataEntity(1, bytes.data(), 32768, node));
    EXPECT_FALSE(MemoryBlockToCopiousDataEntity(1, bytes.data(), -1, node));
    EXPECT_FALSE(MemoryBlockToCopiousDataEntity(1, nullptr, 10, node));
    // Null is accepted when there is nothing to copy. This is the one call here that stores an
    // entity.
    EXPECT_TRUE(MemoryBlockToCopiousDataEntity(1, nullptr, 0, node));
    EXPECT_EQ(Stored().size(), 1u);
}

TEST_F(CopiousDataTest, AFailedStoreIsFalse) {
    HostTest::FailCall(HostTest::HostCall::MakeCopiousDataFromPts);
    const auto bytes = Pattern(10);
    DB_LIST_ENT* node = nullptr;
    EXPECT_FALSE(MemoryBlockToCopiousDataEntity(1, bytes.data(), 10, node));
    EXPECT_TRUE(Stored().empty());
}

TEST_F(CopiousDataTest, ReadingRefusesOtherEntitiesAndMissingPointers) {
    const auto bytes = Pattern(10);
    DB_LIST_ENT* node = nullptr;
    ASSERT_TRUE(MemoryBlockToCopiousDataEntity(1, bytes.data(), 10, node));
    const ent stored = *node->eptr;
    // Any recognisable non-null address will do: the refusals below must leave the output pointer
    // as it was.
    unsigned char* untouched = reinterpret_cast<unsigned char*>(&node);
    unsigned char* block = untouched;

    ent line{};
    line.type = L_ID;
    EXPECT_FALSE(CopiousDataEntityToMemoryBlock(line, &block));
    // The altered copies share the stored record's data pointer, so each one differs from a
    // readable entity in a single field.
    ent empty = stored;
    empty.u.cd.nbytes = 0;
    EXPECT_FALSE(CopiousDataEntityToMemoryBlock(empty, &block));
    ent negative = stored;
    negative.u.cd.nbytes = -3;
    EXPECT_FALSE(CopiousDataEntityToMemoryBlock(negative, &block));
    ent noData = stored;
    noData.u.cd.data = nullptr;
    EXPECT_FALSE(CopiousDataEntityToMemoryBlock(noData, &block));
    EXPECT_EQ(block, untouched);
    EXPECT_FALSE(CopiousDataEntityToMemoryBlock(stored, nullptr));
}

} // namespace

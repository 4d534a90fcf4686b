// Copious-data entities. The host keeps the data bytes of every such entity until the reset.
#include "host/HostCore.h"

#include "HostState.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Growth of the vector moves only the owning pointers, so the data addresses stored in entity
// records stay valid.
std::vector<std::unique_ptr<unsigned char[]>>& TheBlocks() {
    static std::vector<std::unique_ptr<unsigned char[]>> blocks;
    return blocks;
}

} // namespace

// A count of 0 is accepted, with or without points, and still gives the entity a non-null data
// pointer.
void make_copious_data_from_pts(short tag, int, const p_3d* points, long count, double, int, long, int,
                                short reportedBytes, DB_LIST_ENT*, DB_LIST_ENT*& node, bool& ok) {
    ok = false;
    if (host::detail::ShouldFail(HostTest::HostCall::MakeCopiousDataFromPts) || count < 0 ||
        (count > 0 && !points))
        return;
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(p_3d);
    auto block = std::make_unique<unsigned char[]>(bytes > 0 ? bytes : 1);
    if (bytes > 0)
        std::memcpy(block.get(), points, bytes);
    ent record{};
    record.type = CD_ID;
    record.u.cd.tag = tag;
    // Stored as the caller gave it; it need not equal the number of bytes copied.
    record.u.cd.nbytes = reportedBytes;
    record.u.cd.data = block.get();
    TheBlocks().push_back(std::move(block));
    node = host::detail::InsertEntity(record);
    ok = true;
}

// Entity records keep plain pointers into these blocks, so their data must not be read after this.
void host::detail::ResetCopiousData() {
    TheBlocks().clear();
}

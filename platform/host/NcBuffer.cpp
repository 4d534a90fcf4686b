// The host's NC record buffer. Buffers stay until the reset, so a pointer handed out earlier never
// dangles; a request with the record size of the newest buffer gets that buffer again.
#include "host/HostMill.h"
#include "host/HostTestControl.h"

#include "HostState.h"

#include <memory>
#include <vector>

namespace {

constexpr long kDefaultNcRecords = 2000;

struct NcBuffer {
    std::unique_ptr<unsigned char[]> bytes;
    long recordSize;
    long records;
};

struct NcBuffers {
    std::vector<NcBuffer> buffers;
    long records = kDefaultNcRecords;
};

NcBuffers& TheBuffers() {
    static NcBuffers buffers;
    return buffers;
}

} // namespace

void alloc_nc(int, long recordSize, void*& buffer, long& count, bool& ok) {
    buffer = nullptr;
    count = 0;
    ok = false;
    if (host::detail::ShouldFail(HostTest::HostCall::AllocNc) || recordSize < 1)
        return;
    auto& state = TheBuffers();
    if (state.buffers.empty() || state.buffers.back().recordSize != recordSize ||
        state.buffers.back().records != state.records) {
        const auto bytes = static_cast<std::size_t>(recordSize) * static_cast<std::size_t>(state.records);
        state.buffers.push_back({std::make_unique<unsigned char[]>(bytes), recordSize, state.records});
    }
    buffer = state.buffers.back().bytes.get();
    count = state.buffers.back().records;
    ok = true;
}

void HostTest::SetNcBufferRecords(long records) {
    TheBuffers().records = records < 0 ? 0 : records;
}

void host::detail::ResetNcBuffers() {
    TheBuffers() = {};
}

// Runs one engine build's tests, or skips them all when this processor cannot execute that build.
#include <gtest/gtest.h>

#include <string_view>

namespace {

bool processorRuns(std::string_view isa) {
    __builtin_cpu_init();
    if (isa == "AVX2") {
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }
    if (isa == "AVX") {
        return __builtin_cpu_supports("avx");
    }
    return __builtin_cpu_supports("sse2");
}

class InstructionSetGate : public ::testing::Environment {
public:
    void SetUp() override {
        if (!processorRuns(FIELDCORE_TEST_ISA)) {
            GTEST_SKIP() << "this processor cannot run the " FIELDCORE_TEST_ISA " build";
        }
    }
};

} // namespace

// The engine reports exhausted memory as std::bad_alloc, which needs the allocator to answer null for a
// request too large to serve; the sanitizer's allocator would otherwise end the process. Unused in plain
// builds.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new InstructionSetGate);
    return RUN_ALL_TESTS();
}

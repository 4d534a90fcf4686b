/*
 * Checks who receives a raised structured exception: the calling thread's translator, or a C++
 * handler for StructuredException when there is none or it returns. The tests work in new threads,
 * which start without a translator, so no installed one leaks into another test.
 */
#include "win/StructuredException.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace {

struct Translated {
    unsigned int code;
    bool hadRecord;
};

// Leaves by throwing, so the raising function does not get to its own throw. The record is checked
// here because it is a local of that function and gone once the exception is caught.
void ThrowTranslated(unsigned int code, EXCEPTION_POINTERS* pointers) {
    throw Translated{code, pointers && pointers->ExceptionRecord &&
                               pointers->ExceptionRecord->ExceptionCode == code};
}

void ReturnQuietly(unsigned int, EXCEPTION_POINTERS*) {}

TEST(StructuredExceptionTest, TheThreadsTranslatorTakesIt) {
    std::thread([] {
        EXPECT_EQ(_set_se_translator(ThrowTranslated), nullptr);
        try {
            WinTest::RaiseStructuredException(EXCEPTION_INT_DIVIDE_BY_ZERO);
            ADD_FAILURE() << "returned";
        } catch (const Translated& translated) {
            EXPECT_EQ(translated.code, EXCEPTION_INT_DIVIDE_BY_ZERO);
            EXPECT_TRUE(translated.hadRecord);
        }
        EXPECT_EQ(_set_se_translator(nullptr), ThrowTranslated);
    }).join();
}

TEST(StructuredExceptionTest, UntranslatedItIsNoStandardException) {
    // This thread's translator must have no effect on the next thread, which expects the
    // untranslated exception.
    std::thread([] { _set_se_translator(ThrowTranslated); }).join();
    std::thread([] {
        EXPECT_THROW(WinTest::RaiseStructuredException(EXCEPTION_ACCESS_VIOLATION),
                     WinTest::StructuredException);
        // This translator returns, so the raise goes on to throw StructuredException itself.
        _set_se_translator(ReturnQuietly);
        try {
            WinTest::RaiseStructuredException(7);
        } catch (const WinTest::StructuredException& raised) {
            EXPECT_EQ(raised.code, 7u);
        }
    }).join();
}

} // namespace

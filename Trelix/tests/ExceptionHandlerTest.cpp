// Trelix was attached by its load-time hook before the tests started, so its module handle is kept.
#include "ExceptionHandler.h"

#include "host/HostApp.h"
#include "host/HostTestControl.h"
#include "mfc/CWnd.h"
#include "mfc/ModuleState.h"
#include "win/MessageBox.h"
#include "win/StructuredException.h"
#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>

namespace {

constexpr wchar_t kErrorText[] =
    L"An unexpected error has occurred. If this persists, please contact your reseller for support.";

// HandleException is a static member, so its address is a plain function pointer and can be cast.
// The module that holds that address is Trelix, whatever its file is called.
HMODULE TrelixModule() {
    return ModuleOfAddress(reinterpret_cast<const void*>(&ExceptionHandler::HandleException));
}

// Catches what a structured exception of this code turns into on the calling thread.
std::string TranslatedText(DWORD code) {
    // Only exceptions derived from std::exception become text here. A raw structured exception
    // passes through to the caller, and the fallback text is returned only if the raise comes back
    // normally.
    try {
        WinTest::RaiseStructuredException(code);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "not translated";
}

TEST(ExceptionHandlerTest, StructuredExceptionsBecomeStandardOnesWithTheirCode) {
    // Activation holds for the calling thread only, so it happens on a thread of its own and the
    // test runner's thread stays as it was.
    std::thread([] {
        ExceptionHandler::ActivateExceptionHandler();
        struct Case {
            DWORD code;
            const char* text;
        };
        // An access violation is spelled out in words. The other codes appear as 0x and eight
        // upper-case hex digits, padded with zeros: 0 gives 0x00000000.
        for (const Case c : {
                 Case{EXCEPTION_ACCESS_VIOLATION, "!SE Exception: Access Violation"},
                 Case{EXCEPTION_INT_DIVIDE_BY_ZERO, "!SE Exception: 0xC0000094"},
                 Case{0, "!SE Exception: 0x00000000"},
                 Case{0xFFFFFFFF, "!SE Exception: 0xFFFFFFFF"},
                 Case{0xC0000006, "!SE Exception: 0xC0000006"},
             }) {
            EXPECT_EQ(TranslatedText(c.code), c.text);
        }
        // TranslatedText catches by the base class, so the concrete type is checked separately.
        EXPECT_THROW(WinTest::RaiseStructuredException(EXCEPTION_ACCESS_VIOLATION), std::runtime_error);
    }).join();
}

TEST(ExceptionHandlerTest, AThreadThatDidNotActivateIsNotTranslated) {
    // Joining first makes sure that an activation has already happened in the process before the
    // second thread raises.
    std::thread([] { ExceptionHandler::ActivateExceptionHandler(); }).join();
    std::thread([] {
        EXPECT_THROW(
            {
                try {
                    // A translated exception would end in the inner catch and be reported there.
                    // An untranslated one is no std::exception, so it leaves the block and meets
                    // EXPECT_THROW.
                    WinTest::RaiseStructuredException(EXCEPTION_ACCESS_VIOLATION);
                } catch (const std::exception&) {
                    ADD_FAILURE() << "translated on a thread that did not ask for it";
                }
            },
            WinTest::StructuredException);
    }).join();
}

// An add-in may derive from the class: its constructors, assignment and destructor come from Trelix.
TEST(ExceptionHandlerTest, AbstractButDerivable) {
    static_assert(std::is_abstract_v<ExceptionHandler>);
    static_assert(std::has_virtual_destructor_v<ExceptionHandler>);
    // Derived overrides nothing and can still be created, so the destructor is the only pure
    // virtual function of the base.
    struct Derived : ExceptionHandler {};
    Derived first;
    Derived second(first);
    second = first;
}

class HandleExceptionTest : public ::testing::Test {
protected:
    void SetUp() override { HostTest::Reset(); }
    void TearDown() override { HostTest::Reset(); }
};

TEST_F(HandleExceptionTest, ShowsTheGenericBoxOwnedByTheMainFrameAndRestoresTheHandle) {
    const HINSTANCE host = AfxGetResourceHandle();
    // If both handles were equal, the last check of this test could not tell a restored handle
    // from one left switched.
    ASSERT_NE(host, TrelixModule());
    ExceptionHandler::HandleException();
    const auto boxes = WinTest::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, get_MainFrame()->GetSafeHwnd());
    EXPECT_EQ(boxes[0].text, kErrorText);
    EXPECT_EQ(boxes[0].caption, L"Error Message");
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_EQ(AfxGetResourceHandle(), host);
}

TEST_F(HandleExceptionTest, WithoutAMainFrameTheBoxHasNoOwner) {
    HostTest::SetMainFramePresent(false);
    ExceptionHandler::HandleException();
    const auto boxes = WinTest::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_EQ(boxes[0].text, kErrorText);
}

TEST_F(HandleExceptionTest, MissingStringsStillShowTheBox) {
    // No strings are found for this language. The box must still appear, with empty text and
    // caption instead of an early return.
    WinTest::SetUiLanguage(1031);
    ExceptionHandler::HandleException();
    const auto boxes = WinTest::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"");
    EXPECT_EQ(boxes[0].caption, L"");
}

TEST_F(HandleExceptionTest, TrelixAlreadyCurrentStaysCurrent) {
    // Here the switch to Trelix changes nothing, and restoring must bring back Trelix, not the
    // host's handle.
    AfxSetResourceHandle(TrelixModule());
    ExceptionHandler::HandleException();
    EXPECT_EQ(AfxGetResourceHandle(), TrelixModule());
    ASSERT_EQ(WinTest::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(WinTest::ShownMessageBoxes()[0].caption, L"Error Message");
}

} // namespace

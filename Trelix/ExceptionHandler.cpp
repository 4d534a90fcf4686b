/*
 * Rethrows structured exceptions as C++ exceptions that ordinary catch blocks can handle, and
 * shows a fixed message for code that has caught one. The translator belongs to a thread, so each
 * thread must activate it before the code it is to cover. The message box takes nothing from the
 * exception.
 */
#include "ExceptionHandler.h"

#include "ResourceHandleSwitch.h"
#include "TrelixModule.h"
#include "TrelixResources.h"

#include "host/HostApp.h"
#include "mfc/CWnd.h"
#include "win/MessageBox.h"
#include "win/StructuredException.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

constexpr char kPrefix[] = "!SE Exception: ";

[[noreturn]] void TranslateStructuredException(unsigned int code, EXCEPTION_POINTERS*) {
    std::string text = kPrefix;
    if (code == EXCEPTION_ACCESS_VIOLATION) {
        text += "Access Violation";
    } else {
        // Ten characters and the terminating null, as in 0xC0000094.
        char hex[11];
        std::snprintf(hex, sizeof hex, "0x%08X", code);
        text += hex;
    }
    throw std::runtime_error(text);
}

} // namespace

ExceptionHandler::ExceptionHandler() = default;
ExceptionHandler::ExceptionHandler(const ExceptionHandler&) = default;
ExceptionHandler& ExceptionHandler::operator=(const ExceptionHandler&) = default;
ExceptionHandler::~ExceptionHandler() = default;

void ExceptionHandler::ActivateExceptionHandler() {
    _set_se_translator(TranslateStructuredException);
}

void ExceptionHandler::HandleException() {
    // Must precede the loads below, which name no module and so read from the current resource
    // module.
    const ResourceHandleSwitch toTrelix(TrelixModuleHandle());
    CString text;
    CString caption;
    text.LoadStringW(IDS_UNEXPECTED_ERROR);
    caption.LoadStringW(IDS_ERROR_MESSAGE_CAPTION);
    const CWnd* mainFrame = get_MainFrame();
    MessageBoxW(mainFrame ? mainFrame->GetSafeHwnd() : nullptr, text, caption, MB_OK);
}

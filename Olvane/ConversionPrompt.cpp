// Olvane's module is the resource module only while its strings load and its boxes show.
#include "ConversionPrompt.h"

#include "LegacyOpConversion.h"
#include "MainWindow.h"
#include "OlvaneModule.h"
#include "OlvaneResources.h"
#include "ResourceHandleSwitch.h"

#include "mfc/CString.h"
#include "win/MessageBox.h"

// False covers both a refusal and a failed conversion. Only the second shows another box, so a
// caller need not report anything itself.
bool PromptConvertOp() {
    // Comes before the loads because ids such as 2 stand for these strings only in Olvane's own
    // module.
    const ResourceHandleSwitch toOlvane(OlvaneModuleHandle());
    CString text;
    CString failure;
    CString caption;
    text.LoadStringW(IDS_CONVERSION_PROMPT);
    failure.LoadStringW(IDS_CONVERSION_FAILED);
    caption.LoadStringW(IDS_CONVERSION_CAPTION);
    const HWND owner = MainWindow();
    if (MessageBoxW(owner, text, caption, MB_YESNO) != IDYES)
        return false;
    const bool converted = ConvertLegacyOp();
    if (!converted)
        MessageBoxW(owner, failure, caption, MB_OK);
    return converted;
}

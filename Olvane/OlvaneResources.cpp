// Olvane's string table (language 1033), registered under the library's own module handle.
#include "OlvaneResources.h"

#include "win/StringTable.h"

namespace {

// An object's address may be taken before its constructor runs. It lies inside this library and so
// identifies the module during static initialisation, when DllMain has not yet run and
// OlvaneModuleHandle() is still null.
const win::StringTable olvaneStrings(
    ModuleOfAddress(&olvaneStrings), LANG_ENGLISH_US,
    {
        {IDS_OLVANE_TOOLTIP, L"Olvane Tooltip"},
        {IDS_CONVERSION_PROMPT,
         L"By clicking \"yes\" your operation will be redirected to an updated version of the software. The "
         L"operation will attempt to automatically convert all parameters. Click \"No\" if you do not want "
         L"to "
         L"convert this operation."},
        {IDS_CONVERSION_CAPTION, L"Conversion Prompt"},
        {IDS_CONVERSION_FAILED, L"Could not convert old operation to new one"},
    });

} // namespace

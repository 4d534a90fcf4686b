// Trelix's string table (language 1033), registered under the library's own module handle.
#include "TrelixResources.h"

#include "win/StringTable.h"

namespace {

const win::StringTable trelixStrings(
    ModuleOfAddress(&trelixStrings), LANG_ENGLISH_US,
    {
        {IDS_UNEXPECTED_ERROR,
         L"An unexpected error has occurred. If this persists, please contact your reseller for support."},
        {IDS_ERROR_MESSAGE_CAPTION, L"Error Message"},
    });

} // namespace

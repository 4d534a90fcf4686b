// Helpers for the dialogs and file lists of add-ins: unit texts, resource strings, dialog placement and
// the files of one extension in a folder. They keep no state.
#pragma once

#include "mfc/CString.h"
#include "profile/TrelixApi.h"
#include "win/Windows.h"

#include <vector>

class CWnd;

// Sets the window's text to string metricId or inchId, as the host's part is metric or in inches, loaded
// from `module` (null: the current resource module). False, with nothing loaded, for a null window.
TRELIX_API bool SetUnitsText(CWnd* window, unsigned int metricId, unsigned int inchId, HINSTANCE module);
// String id of `module`, or of the current resource module when it is null; empty when there is none.
TRELIX_API CString LoadResourceString(unsigned int id, HINSTANCE module);
// A window whose top-left or bottom-right corner lies on no monitor has its top-left corner moved to the
// centre of the application's main window (when that is at least 6 x 6 pixels and on a monitor), keeping
// its size; it goes to the top of the z-order.
TRELIX_API void EnsureDialogIsOnScreen(CWnd& window);
// The paths of the files (not folders) whose names match folder + "*" + extension, in the file finder's
// order; empty for a folder that does not exist. The folder text needs its final separator to search
// inside the folder: without it the search looks in its parent for names that begin with its own name.
TRELIX_API void GetFilesOfTypeInFolder(const CString& folder, const CString& extension,
                                       std::vector<CString>& out);
// The folder's ".hpart" files when partFiles is set, then its ".hepart" files when otherPartFiles is set.
TRELIX_API void GetAllPartFilesInFolder(const CString& folder, bool partFiles, bool otherPartFiles,
                                        std::vector<CString>& out);

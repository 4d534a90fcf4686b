#include "DialogAndFileHelpers.h"

#include "ResourceHandleSwitch.h"

#include "host/SysTypes.h"
#include "mfc/CFileFind.h"
#include "mfc/CWnd.h"
#include "mfc/WinThread.h"
#include "win/PathTests.h"
#include "win/WindowPlacement.h"

#include <cstdint>

namespace {

constexpr std::int64_t kMinMainWindowSide = 6; // pixels; a smaller main window gives no sound centre
constexpr wchar_t kPartFileExtension[] = L".hpart";
constexpr wchar_t kOtherPartFileExtension[] = L".hepart";

bool OnAMonitor(std::int64_t x, std::int64_t y) {
    return MonitorFromPoint(POINT{static_cast<LONG>(x), static_cast<LONG>(y)}, MONITOR_DEFAULTTONULL) !=
           nullptr;
}

void AppendFilesOfType(const CString& folder, const CString& extension, std::vector<CString>& out) {
    std::vector<CString> found;
    GetFilesOfTypeInFolder(folder, extension, found);
    out.insert(out.end(), found.begin(), found.end());
}

} // namespace

bool SetUnitsText(CWnd* window, unsigned int metricId, unsigned int inchId, HINSTANCE module) {
    const ResourceHandleSwitch toModule(module);
    if (!window)
        return false;
    CString text;
    text.LoadStringW(IsMetric() ? metricId : inchId);
    window->SetWindowTextW(text);
    return true;
}

CString LoadResourceString(unsigned int id, HINSTANCE module) {
    CString text;
    if (module)
        text.LoadStringW(module, id);
    else
        text.LoadStringW(id);
    return text;
}

void EnsureDialogIsOnScreen(CWnd& window) {
    RECT rect{};
    window.GetWindowRect(&rect);
    if (OnAMonitor(rect.left, rect.top) && OnAMonitor(rect.right, rect.bottom))
        return;
    const CWinThread* thread = AfxGetThread();
    if (!thread || !thread->m_pMainWnd)
        return;
    RECT main{};
    thread->m_pMainWnd->GetWindowRect(&main);
    // In 64 bits: the sums and differences of two 32-bit edges do not overflow there.
    const std::int64_t mainWidth = std::int64_t{main.right} - main.left;
    const std::int64_t mainHeight = std::int64_t{main.bottom} - main.top;
    if (mainWidth < kMinMainWindowSide || mainHeight < kMinMainWindowSide)
        return;
    // Halved toward zero, the fraction dropped.
    const std::int64_t centreX = (std::int64_t{main.left} + main.right) / 2;
    const std::int64_t centreY = (std::int64_t{main.top} + main.bottom) / 2;
    if (!OnAMonitor(centreX, centreY))
        return;
    // The centre lies between two 32-bit edges, so it fits; the size wraps as the window's own edges do.
    window.SetWindowPos(&CWnd::wndTop, static_cast<int>(centreX), static_cast<int>(centreY),
                        static_cast<int>(std::int64_t{rect.right} - rect.left),
                        static_cast<int>(std::int64_t{rect.bottom} - rect.top), SWP_NOREDRAW);
}

void GetFilesOfTypeInFolder(const CString& folder, const CString& extension, std::vector<CString>& out) {
    // Copied before out is cleared: the caller may pass elements of out.
    const CString folderText = folder;
    const CString extensionText = extension;
    out.clear();
    if (!PathFileExistsW(folderText))
        return;
    CFileFind finder;
    BOOL more = finder.FindFile(folderText + L"*" + extensionText);
    while (more) {
        more = finder.FindNextFile();
        // The entry's own path: folder + name would name nothing when the folder text lacks its final
        // separator and the search ran in the parent folder.
        const CString path = finder.GetFilePath();
        if (!PathIsDirectoryW(path))
            out.push_back(path);
    }
}

void GetAllPartFilesInFolder(const CString& folder, bool partFiles, bool otherPartFiles,
                             std::vector<CString>& out) {
    const CString folderText = folder; // the caller may pass an element of out
    out.clear();
    if (partFiles)
        AppendFilesOfType(folderText, kPartFileExtension, out);
    if (otherPartFiles)
        AppendFilesOfType(folderText, kOtherPartFileExtension, out);
}

// String-table entries are limited in length by the resource format; a buffer of that size holds any.
#include "mfc/CString.h"
#include "mfc/ModuleState.h"

#include <vector>

namespace {

constexpr int kMaxResourceString = 4096;

} // namespace

BOOL CString::LoadStringW(UINT id) {
    return LoadStringW(AfxGetResourceHandle(), id);
}

BOOL CString::LoadStringW(HINSTANCE module, UINT id) {
    std::vector<wchar_t> buffer(kMaxResourceString + 1);
    const int length = ::LoadStringW(module, id, buffer.data(), static_cast<int>(buffer.size()));
    m_text.assign(buffer.data(), static_cast<std::size_t>(length));
    return length > 0 ? TRUE : FALSE;
}

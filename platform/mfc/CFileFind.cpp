/*
 * Lists the entries of a folder that match a wildcard pattern. FindFile reads, filters and sorts
 * the whole folder at once, so later changes on disk do not show. FindNextFile then moves m_next,
 * and the getters describe entry m_next - 1. It must therefore be called once before the first
 * entry can be read.
 */
#include "mfc/CFileFind.h"

#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

wchar_t Folded(wchar_t ch) {
    return static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(ch)));
}

// Wildcard match by backtracking to the last '*': linear in practice, never exponential.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::wstring_view::npos, starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == L'?' || Folded(pattern[p]) == Folded(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == L'*') {
            // The star first stands for no characters; its place is kept so that a later mismatch
            // can return to it.
            starAt = p++;
            starName = n;
        } else if (starAt != std::wstring_view::npos) {
            // Lets the star take one more character and retries. For "*b" on "abb" it takes "a",
            // matches the first "b" too early, then takes "ab" and matches the last.
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*')
        ++p;
    return p == pattern.size();
}

// Orders without regard to case first. Names equal in that respect, such as "A" and "a", fall back
// to the plain comparison, so the result does not depend on the order the folder is read in.
bool NameOrder(std::wstring_view a, std::wstring_view b) {
    const auto folded = std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) { return Folded(x) < Folded(y); });
    const auto foldedAfter = std::lexicographical_compare(
        b.begin(), b.end(), a.begin(), a.end(), [](wchar_t x, wchar_t y) { return Folded(x) < Folded(y); });
    return folded || (!foldedAfter && a < b);
}

} // namespace

BOOL CFileFind::FindFile(LPCWSTR pattern, DWORD) {
    // Drops the previous search first, so a failed call leaves an empty list.
    Close();
    const std::wstring full = pattern ? pattern : L"*.*";
    const auto separator = full.find_last_of(L"/\\");
    const std::wstring root = separator == std::wstring::npos ? L"" : full.substr(0, separator + 1);
    const std::wstring namePattern = separator == std::wstring::npos ? full : full.substr(separator + 1);

    std::vector<Entry> entries;
    try {
        const std::filesystem::path folder = root.empty() ? std::filesystem::path(L".") : root;
        std::error_code error;
        if (!std::filesystem::is_directory(folder, error))
            return FALSE;
        // directory_iterator skips the dot entries, so they are added by hand; the pattern filter
        // below applies to them too.
        entries.push_back({CString(L"."), true});
        entries.push_back({CString(L".."), true});
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            std::error_code typeError;
            // An entry whose type cannot be read is listed as a non-directory instead of ending
            // the search.
            entries.push_back({CString(item.path().filename().wstring()), item.is_directory(typeError)});
        }
        // This covers a failure to open the folder; a failure while stepping through it throws and
        // ends in the handler below.
        if (error)
            return FALSE;
    } catch (const std::exception&) {
        // A name without a wide form, or a folder text without a form in the file system's encoding.
        return FALSE;
    }
    std::erase_if(entries, [&](const Entry& entry) { return !Matches(namePattern, entry.name.Text()); });
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return NameOrder(a.name.Text(), b.name.Text()); });
    if (entries.empty())
        return FALSE;
    m_root = CString(root);
    m_entries = std::move(entries);
    return TRUE;
}

BOOL CFileFind::FindNextFile() {
    if (m_next >= m_entries.size())
        return FALSE;
    ++m_next;
    // FALSE here means that the entry just reached is the last one, not that there is none. Three
    // entries give TRUE, TRUE, FALSE, so the caller must still handle the entry after FALSE.
    return m_next < m_entries.size() ? TRUE : FALSE;
}

void CFileFind::Close() {
    m_root.Empty();
    m_entries.clear();
    m_next = 0;
}

CString CFileFind::GetFileName() const {
    return m_next > 0 ? m_entries[m_next - 1].name : CString();
}

CString CFileFind::GetFilePath() const {
    return m_next > 0 ? m_root + m_entries[m_next - 1].name : CString();
}

BOOL CFileFind::IsDirectory() const {
    return m_next > 0 && m_entries[m_next - 1].directory ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const {
    const CString name = GetFileName();
    return name == L"." || name == L".." ? TRUE : FALSE;
}

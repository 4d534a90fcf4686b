// MFC stand-in: the file finder, on real folders. FindFile takes a snapshot of the pattern's folder:
// the entries whose names match the pattern's last component ('*' any run of characters, '?' one;
// letters match regardless of case; "*.*" wants a dot, unlike Windows' own finder), "." and ".."
// included, in name order (case-insensitive, then by character). Either '/' or '\' ends the folder part;
// a pattern without one searches the working folder.
// As in MFC, FindFile only starts the search: each FindNextFile steps to the next entry and answers
// whether more follow it.
#pragma once

#include "mfc/CString.h"
#include "mfc/MfcApi.h"
#include "win/Windows.h"

#include <vector>

class MFC_API CFileFind {
public:
    CFileFind() = default;
    virtual ~CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Null pattern: every entry of the working folder. FALSE when nothing matches or the folder does
    // not exist. `flags` is ignored.
    BOOL FindFile(LPCWSTR pattern = nullptr, DWORD flags = 0);
    // Steps to the next entry; FALSE when it is the last one (or there is none: then no entry is current).
    BOOL FindNextFile();
    void Close();

    // Of the current entry: its name, its folder part of the pattern followed by its name, whether it
    // is a folder, whether it is "." or "..". Empty texts and FALSE with no current entry.
    CString GetFileName() const;
    CString GetFilePath() const;
    BOOL IsDirectory() const;
    BOOL IsDots() const;

private:
    struct Entry {
        CString name;
        bool directory;
    };
    CString m_root;
    std::vector<Entry> m_entries;
    std::size_t m_next = 0; // entries before this have been stepped to
};

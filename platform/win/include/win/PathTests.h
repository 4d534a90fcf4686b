// The shell's path tests, answered from the real file system. Paths are wide texts in the file system's
// own form; a path that cannot be put into that form names nothing.
#pragma once

#include "win/Windows.h"

// TRUE when a file or folder of that path exists.
WIN_API BOOL PathFileExistsW(LPCWSTR path);
// TRUE when the path names an existing folder.
WIN_API BOOL PathIsDirectoryW(LPCWSTR path);

// Windows stand-in: the basic types, handles and calls that the system uses.
// Handles are opaque pointers; a module handle is the base address at which the module is loaded.
#pragma once

#include "win/WinApi.h"

#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using LANGID = WORD;
using LPVOID = void*;
using WCHAR = wchar_t;
using LPWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

#define WINAPI
#define APIENTRY

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;

struct HWND__;
using HWND = HWND__*;

// Reasons with which the loader calls a library's entry function.
constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

// Language of the string tables: English (United States).
constexpr LANGID LANG_ENGLISH_US = 1033;

// The module that contains the given address (a function or object of that module), or null.
WIN_API HMODULE ModuleOfAddress(const void* address);
// Null names the host's executable; any other name is looked up among the loaded modules by file name.
WIN_API HMODULE GetModuleHandleW(LPCWSTR moduleName);

// Copies string `id` of the module's string table into `buffer` (cut to size - 1 characters, terminated).
// Returns the number of characters copied, 0 when the string does not exist.
WIN_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int bufferSize);

WIN_API void OutputDebugStringW(LPCWSTR text);

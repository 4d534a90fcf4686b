// Structured exceptions and the runtime's per-thread translator hook. The stand-in raises them only on
// request (WinTest::RaiseStructuredException): no processor fault is ever turned into one.
#pragma once

#include "win/Windows.h"

constexpr DWORD EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
constexpr DWORD EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;

struct EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    EXCEPTION_RECORD* ExceptionRecord; // a nested exception's record, or null
    void* ExceptionAddress;
};

// The processor state at the fault; the stand-in has none to give.
struct CONTEXT;

struct EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
};

using _se_translator_function = void (*)(unsigned int code, EXCEPTION_POINTERS* pointers);

// Installs the calling thread's translator and returns the one it replaces; each thread starts with none.
WIN_API _se_translator_function _set_se_translator(_se_translator_function translator);

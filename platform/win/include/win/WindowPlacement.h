// Window rectangles in screen coordinates, window positions and the monitors that show them.
// A rectangle holds its left and top edges; its right and bottom edges lie just outside it.
#pragma once

#include "win/Windows.h"

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;

struct POINT {
    LONG x;
    LONG y;
};

struct HMONITOR__;
using HMONITOR = HMONITOR__*;

// What MonitorFromPoint answers for a point that lies on no monitor.
constexpr DWORD MONITOR_DEFAULTTONULL = 0x0;
constexpr DWORD MONITOR_DEFAULTTOPRIMARY = 0x1;
constexpr DWORD MONITOR_DEFAULTTONEAREST = 0x2;

// Places in the z-order for SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);

constexpr UINT SWP_NOSIZE = 0x1;
constexpr UINT SWP_NOMOVE = 0x2;
constexpr UINT SWP_NOZORDER = 0x4;
constexpr UINT SWP_NOREDRAW = 0x8;

// The monitor whose rectangle holds the point (the first of the test control's monitors that does);
// otherwise null, the primary (first) monitor or the monitor nearest to the point, as `flags` asks.
WIN_API HMONITOR MonitorFromPoint(POINT point, DWORD flags);

// The window's rectangle; a window whose rectangle was never set lies at (0, 0, 0, 0). FALSE, leaving
// `rect` untouched, for a handle that is no window or a null `rect`.
WIN_API BOOL GetWindowRect(HWND window, LPRECT rect);
// Moves (unless SWP_NOMOVE) and sizes (unless SWP_NOSIZE) the window, and records the call with all its
// arguments. The z-order and the redraw flags are recorded only. FALSE for a handle that is no window.
WIN_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);

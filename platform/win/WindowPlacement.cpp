// Window rectangles and recorded position calls, kept beside the window table by handle; the monitors are
// the test control's rectangles, one 1920 x 1080 monitor at the origin after a reset.
#include "win/WindowPlacement.h"
#include "win/WinTestControl.h"
#include "win/Window.h"

#include "WinState.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace {

constexpr RECT kDefaultMonitor{0, 0, 1920, 1080};

// The mutex guards all the fields. A window has an entry in `rects` only once it was placed or
// positioned, and the first of `monitors` is the primary one.
struct Placement {
    std::mutex mutex;
    std::vector<RECT> monitors{kDefaultMonitor};
    std::map<HWND, RECT> rects;
    std::vector<WinTest::WindowPosCall> calls;
};

Placement& ThePlacement() {
    // Never destroyed: modules call in while the process unloads them.
    static auto* placement = new Placement;
    return *placement;
}

// An empty or inverted rectangle holds no point, since no coordinate is both at least `left` and
// below `right`.
bool Holds(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Squared distance from the point to the rectangle's area: each difference fits in 64 bits, their squares
// only in a double.
double DistanceSquared(const RECT& rect, POINT point) {
    // The last coordinate inside is high - 1, hence the + 1: for the range 0 to 1920, 1920 is 1
    // away, -5 is 5 away and 1919 is 0 away.
    auto axis = [](std::int64_t value, std::int64_t low, std::int64_t high) -> std::int64_t {
        if (value < low)
            return low - value;
        return value >= high ? value - high + 1 : 0;
    };
    const auto dx = static_cast<double>(axis(point.x, rect.left, rect.right));
    const auto dy = static_cast<double>(axis(point.y, rect.top, rect.bottom));
    return dx * dx + dy * dy;
}

// A handle is the list position plus one, so that the first monitor's handle is not null. It
// therefore names a position, not a particular rectangle, once the list is replaced.
HMONITOR MonitorHandle(std::size_t index) {
    return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1));
}

} // namespace

HMONITOR MonitorFromPoint(POINT point, DWORD flags) {
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    const auto& monitors = placement.monitors;
    // Where monitors overlap, the earlier one wins.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (Holds(monitors[i], point))
            return MonitorHandle(i);
    }
    // The empty list must be handled before the flags: the code below assumes that a first monitor
    // exists.
    if (monitors.empty() || flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    if (flags == MONITOR_DEFAULTTOPRIMARY)
        return MonitorHandle(0);
    // Reached for any flag value other than the two above, not just MONITOR_DEFAULTTONEAREST.
    std::size_t nearest = 0;
    for (std::size_t i = 1; i < monitors.size(); ++i) {
        // The strict comparison keeps the earlier monitor when two are equally near.
        if (DistanceSquared(monitors[i], point) < DistanceSquared(monitors[nearest], point))
            nearest = i;
    }
    return MonitorHandle(nearest);
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    // IsWindow takes and releases the window table's mutex, so it is called before this file's
    // mutex is locked.
    if (!rect || !IsWindow(window))
        return FALSE;
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    // A lookup with find, as operator[] would add an entry merely by reading.
    const auto it = placement.rects.find(window);
    *rect = it == placement.rects.end() ? RECT{0, 0, 0, 0} : it->second;
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!IsWindow(window))
        return FALSE;
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    placement.calls.push_back({window, insertAfter, x, y, cx, cy, flags});
    // Creates a zero rectangle for a window that was never placed, so SWP_NOMOVE then sizes it
    // from the origin.
    RECT& rect = placement.rects[window];
    // Width and height wrap as the 32-bit coordinates do.
    const auto width = static_cast<std::int64_t>(rect.right) - rect.left;
    // The old size must be read before the left and top edges change: {5, 6, 35, 46} moved to (50,
    // 60) with SWP_NOSIZE keeps 30 x 40 and becomes {50, 60, 80, 100}.
    const auto height = static_cast<std::int64_t>(rect.bottom) - rect.top;
    if (!(flags & SWP_NOMOVE)) {
        rect.left = x;
        rect.top = y;
    }
    // The 64-bit `width` makes the whole sum 64-bit, even when `cx` is chosen, so it cannot
    // overflow before the cast.
    rect.right = static_cast<LONG>(rect.left + (flags & SWP_NOSIZE ? width : cx));
    rect.bottom = static_cast<LONG>(rect.top + (flags & SWP_NOSIZE ? height : cy));
    return TRUE;
}

namespace WinTest {

void SetMonitors(std::vector<RECT> monitors) {
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    placement.monitors = std::move(monitors);
}

BOOL SetWindowRect(HWND window, RECT rect) {
    if (!IsWindow(window))
        return FALSE;
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    placement.rects[window] = rect;
    return TRUE;
}

std::vector<WindowPosCall> WindowPosCalls() {
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    // The copy is made under the lock, so the caller's list does not change with later calls.
    return placement.calls;
}

} // namespace WinTest

// Recorded calls stay, still naming the old handle; a handle without a rectangle is ignored.
void win::detail::ForgetWindowPlacement(HWND window) {
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    placement.rects.erase(window);
}

void win::detail::ResetWindowPlacement() {
    auto& placement = ThePlacement();
    std::lock_guard lock(placement.mutex);
    placement.monitors = {kDefaultMonitor};
    placement.rects.clear();
    placement.calls.clear();
}

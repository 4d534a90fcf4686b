/*
 * Checks two host entry points: the version answer, which echoes the host's number from 2300 to
 * 2399 and otherwise falls back to 2300, and the event notification, which returns 0 and writes
 * debug text for event 34 alone among those tried.
 */
#include "HostHooks.h"

#include "win/WinTestControl.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(HostHooksTest, VersionIsTheHostsInsideTheRangeAnd2300Outside) {
    struct Case {
        int host;
        int answer;
    };
    for (const Case c :
         {Case{2300, 2300}, Case{2350, 2350}, Case{2399, 2399}, Case{2400, 2300}, Case{2299, 2300},
          Case{0, 2300}, Case{-1, 2300}, Case{INT_MIN, 2300}, Case{INT_MAX, 2300}, Case{2300 - 100, 2300}}) {
        EXPECT_EQ(m_version(c.host), c.answer) << c.host;
    }
}

TEST(HostHooksTest, DatabaseInitWritesOneDebugText) {
    WinTest::Reset();
    EXPECT_EQ(Trelix::m_notify(34), 0);
    EXPECT_EQ(WinTest::DebugOutput(),
              std::vector<std::wstring>{L"Trelix::m_notify called with HOSTEVENT_DB_INIT\n"});
}

TEST(HostHooksTest, OtherEventsWriteNothing) {
    WinTest::Reset();
    // 33 and 35 sit on either side of the event that does write.
    for (const int event : {0, 1, 33, 35, -34, INT_MAX})
        EXPECT_EQ(Trelix::m_notify(event), 0) << event;
    EXPECT_TRUE(WinTest::DebugOutput().empty());
}

} // namespace

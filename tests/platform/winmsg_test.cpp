/*
 * Tests window messages: handles, posting, the release of records passed by pointer, and device
 * notices. Posting needs a live dispatcher and an open window; the RecordingDispatcher then holds
 * messages until Take hands them over or CloseWindow drops them. Closing a window runs the release
 * function of each record still waiting, whereas for a taken message the test calls the after
 * function itself.
 */
#include "platform/winmsg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <thread>

#include "platform/devnotify.h"
#include "platform/recording_dispatcher.h"

namespace {

int g_freed = 0;
// The record travels as an integer in lp and comes from calloc, so it is turned back into a
// pointer and given to free.
void CountFree(WPARAM, LPARAM lp) {
  ++g_freed;
  std::free(reinterpret_cast<void*>(lp));
}

TEST(WindowMessages, HandlesAreNeverReused) {
  std::set<HWND> seen;
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(seen.insert(winmsg::AllocateWindowHandle()).second);
}

TEST(WindowMessages, PostFailsWithoutDispatcherOrWindow) {
  // The handle is fresh, but no dispatcher exists yet in this test, so the post has nowhere to go.
  EXPECT_FALSE(PostMessage(winmsg::AllocateWindowHandle(), WM_USER + 210, 1, 2));
  winmsg::RecordingDispatcher d;
  EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
  HWND w = d.OpenWindow();
  EXPECT_TRUE(PostMessage(w, WM_USER + 210, 1, 2));
  d.CloseWindow(w);
  EXPECT_FALSE(PostMessage(w, WM_USER + 210, 1, 2));
  EXPECT_FALSE(IsWindow(w));
}

TEST(WindowMessages, RecordsOfAClosedWindowAreFreedOnce) {
  winmsg::RecordingDispatcher d;
  HWND w = d.OpenWindow();
  g_freed = 0;
  ASSERT_TRUE(winmsg::PostRecord(w, WM_USER + 210, 5, reinterpret_cast<LPARAM>(std::calloc(1, 16)), CountFree));
  ASSERT_TRUE(winmsg::PostRecord(w, WM_USER + 210, 6, reinterpret_cast<LPARAM>(std::calloc(1, 16)), CountFree));
  d.CloseWindow(w);
  EXPECT_EQ(g_freed, 2);
  EXPECT_EQ(d.Pending(), 0u);
}

TEST(WindowMessages, OrderIsKeptAcrossThreads) {
  winmsg::RecordingDispatcher d;
  HWND w = d.OpenWindow();
  std::thread a([&] { for (int i = 0; i < 500; ++i) PostMessage(w, WM_USER + 1, static_cast<WPARAM>(i), 0); });
  std::thread b([&] { for (int i = 0; i < 500; ++i) PostMessage(w, WM_USER + 2, static_cast<WPARAM>(i), 0); });
  a.join();
  b.join();
  auto msgs = d.Take();
  ASSERT_EQ(msgs.size(), 1000u);
  WPARAM next[2] = {0, 0};
  // The two senders may interleave in any way, so only the order within each is checked: next[0]
  // counts the WM_USER + 1 messages from 0, next[1] those of WM_USER + 2.
  for (auto& m : msgs) EXPECT_EQ(m.wp, next[m.msg - WM_USER - 1]++);
}

TEST(DeviceNotices, ReachRegisteredWindowsWithTheDevicePath) {
  winmsg::RecordingDispatcher d;
  HWND w = d.OpenWindow();
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = 32;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_DEVINTERFACE_HID;
  HDEVNOTIFY h = RegisterDeviceNotification(w, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
  ASSERT_NE(h, nullptr);
  devnotify::RaiseDeviceChange(DBT_DEVICEARRIVAL, u"/dev/hidraw3 HID 0483:5750");
  auto msgs = d.Take();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].msg, WM_DEVICECHANGE);
  EXPECT_EQ(msgs[0].wp, DBT_DEVICEARRIVAL);
  auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(msgs[0].lp);
  EXPECT_EQ(b->dbcc_devicetype, DBT_DEVTYP_DEVICEINTERFACE);
  EXPECT_EQ(std::u16string(b->dbcc_name), u"/dev/hidraw3 HID 0483:5750");
  // b points at the message's record, so after runs only when the type and name have been checked.
  msgs[0].after(msgs[0].wp, msgs[0].lp);
  EXPECT_TRUE(UnregisterDeviceNotification(h));
  devnotify::RaiseDeviceChange(DBT_DEVICEREMOVECOMPLETE, u"x");
  EXPECT_EQ(d.Pending(), 0u);
}

}  // namespace

// The single-instance lock and the names of the processor's plug notices on the real
// machine.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/hid_monitor.h"
#include "platform/instance_lock.h"
#include "tests/support/wait.h"

namespace {

using platform::InstanceLock;

// Gives each test a fresh runtime folder, so its locks cannot meet those of a running program or
// of tests in another process, and puts the old setting back afterwards.
class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zivra_lock_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Remembers unset apart from empty, so TearDown can remove the variable again instead of
    // leaving it set to nothing.
    had_ = old != nullptr;
    if (old) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (had_)
      ::setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_, old_;
  bool had_ = false;
};

// Both objects live in one process, so the lock has to tell holders apart by object. A lock owned
// by the process, such as a POSIX record lock, would let the second one in.
TEST_F(InstanceLockTest, SecondCopyFindsTheLockHeldUntilTheFirstLetsGo) {
  InstanceLock first, second;
  EXPECT_EQ(first.Create("QUENDALINK_zivra dsp"), InstanceLock::Result::kFirst);
  EXPECT_TRUE(first.Held());
  EXPECT_EQ(second.Create("QUENDALINK_zivra dsp"), InstanceLock::Result::kAlreadyExists);
  EXPECT_FALSE(second.Held());
  // Another name is another lock.
  InstanceLock other;
  EXPECT_EQ(other.Create("QUENDALINK_other"), InstanceLock::Result::kFirst);
  first.Release();
  // An object that was refused can try again once the holder has let go.
  EXPECT_EQ(second.Create("QUENDALINK_zivra dsp"), InstanceLock::Result::kFirst);
}

TEST_F(InstanceLockTest, LockFileIsPrivateToTheUserAndNamedAfterTheMutex) {
  InstanceLock lock;
  ASSERT_EQ(lock.Create("QUENDALINK_zivra dsp"), InstanceLock::Result::kFirst);
  const std::string path = dir_ + "/QUENDALINK_zivra dsp.lock";
  EXPECT_EQ(InstanceLock::PathFor("QUENDALINK_zivra dsp"), path);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(InstanceLockTest, WithoutRuntimeFolderTheTemporaryFolderHoldsItWithTheUserId) {
  ::unsetenv("XDG_RUNTIME_DIR");
  const char* oldTmp = std::getenv("TMP");
  // Copied because a later setenv can invalidate the pointer from getenv; after that, oldTmp is
  // only tested for null. TMP is restored by hand at the end, since the fixture looks after
  // XDG_RUNTIME_DIR alone.
  const std::string savedTmp = oldTmp ? oldTmp : "";
  ::setenv("TMP", dir_.c_str(), 1);
  EXPECT_EQ(InstanceLock::PathFor("QUENDALINK_zivra dsp"),
            dir_ + "/QUENDALINK_zivra dsp-" + std::to_string(::getuid()) + ".lock");
  InstanceLock a, b;
  EXPECT_EQ(a.Create("QUENDALINK_zivra dsp"), InstanceLock::Result::kFirst);
  EXPECT_EQ(b.Create("QUENDALINK_zivra dsp"), InstanceLock::Result::kAlreadyExists);
  if (oldTmp)
    ::setenv("TMP", savedTmp.c_str(), 1);
  else
    ::unsetenv("TMP");
}

TEST_F(InstanceLockTest, LinkPlantedAtTheLockPathIsNotFollowed) {
  // The target does not exist, so opening the lock through the link would create it. The stat at
  // the end must therefore fail.
  const std::string target = dir_ + "/elsewhere";
  ASSERT_EQ(::symlink(target.c_str(), (dir_ + "/QUENDALINK_zivra dsp.lock").c_str()), 0);
  InstanceLock lock;
  // No lock can be made: the caller runs as the first copy, and nothing was created
  // through the link.
  EXPECT_EQ(lock.Create("QUENDALINK_zivra dsp"), InstanceLock::Result::kFailed);
  EXPECT_FALSE(lock.Held());
  struct stat st {};
  EXPECT_NE(::stat(target.c_str(), &st), 0);
}

TEST(HidMonitorNames, HidIdIsReadAsNumbers) {
  // The text is three hex fields split by colons, of which the last two are vendor and product.
  // Leading zeros and letter case make no difference, but no field may be missing or added, and
  // 00010483 is refused rather than cut down to 0483.
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t vendor, product;
  } cases[] = {
      {"0003:00000483:00005750", true, 0x0483, 0x5750},
      {"0003:483:5750", true, 0x0483, 0x5750},
      {"0005:0000046D:0000B33D", true, 0x046D, 0xB33D},
      {"0003:0000046d:0000c52b", true, 0x046D, 0xC52B},
      {"", false, 0, 0},
      {"0003", false, 0, 0},
      {"0003:00000483", false, 0, 0},
      {"0003:zz:5750", false, 0, 0},
      {"0003:00010483:00005750", false, 0, 0},  // beyond 16 bits
      {"0003:00000483:00005750:1", false, 0, 0},
      {"0003::5750", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto id = platform::ParseHidId(c.text);
    // An assertion, because reading vendor from an empty optional below would be undefined.
    ASSERT_EQ(id.has_value(), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(id->vendor, c.vendor);
    EXPECT_EQ(id->product, c.product);
  }
}

TEST(HidMonitorNames, InterfaceNameCarriesTheIdsTheWindowLooksFor) {
  const std::u16string name = platform::HidInterfaceName({0x0483, 0x5750}, "hidraw3");
  // The ids are padded to four hex digits, so 0x0483 appears as 0483. With the escapes undone, the
  // name starts with two backslashes, a question mark and one more backslash.
  EXPECT_EQ(name, u"\\\\?\\HID#VID_0483&PID_5750#hidraw3");
}

}  // namespace

namespace {

// Whether this machine lets a process listen to the kernel's device events as udev
// passes them on (the netlink socket and group a udev monitor binds), found without
// libudev.
bool DeviceEventsCanBeHeard() {
  const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_KOBJECT_UEVENT);
  if (fd < 0) return false;
  sockaddr_nl addr{};
  addr.nl_family = AF_NETLINK;
  addr.nl_groups = 2;  // the group udev sends its processed events to
  const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return bound;
}

// The threads of this process.
int Threads() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Where device events can be heard the monitor starts its watcher thread, and Stop ends
// that thread; it starts again after a stop. Where they cannot, it says so and runs nothing.
TEST(HidMonitorLife, StartsWhereUdevIsAvailableAndStopsAtOnce) {
  const bool available = DeviceEventsCanBeHeard();
  const int before = Threads();
  platform::HidMonitor monitor;
  EXPECT_EQ(monitor.Start({0x0483, 0x5750}), available);
  EXPECT_EQ(monitor.Running(), available);
  EXPECT_EQ(Threads(), before + (available ? 1 : 0));
  monitor.Stop();
  EXPECT_FALSE(monitor.Running());
  // A joined thread leaves the process's task list as the kernel reaps it.
  testsupport::SleepUntil([&] { return Threads() == before; }, "the watcher thread to be gone");
  if (!available) return;
  EXPECT_TRUE(monitor.Start({0x0483, 0x5750}));
  EXPECT_TRUE(monitor.Running());
  EXPECT_EQ(Threads(), before + 1);
  monitor.Stop();
  EXPECT_FALSE(monitor.Running());
  testsupport::SleepUntil([&] { return Threads() == before; }, "the watcher thread to be gone");
}

}  // namespace

namespace {

TEST(HidNodes, OnlyTheWantedDeviceIsAnnouncedAndItsRemovalMatchedByPath) {
  // The tracker has to remember the name it announced for each path, since Removed gets the path
  // alone. A node with other ids or none is not announced, so its removal gives nothing either.
  platform::HidNodeTracker nodes({0x0483, 0x5750});
  const std::optional<platform::HidId> ours = platform::HidId{0x0483, 0x5750};
  const std::optional<platform::HidId> mouse = platform::HidId{0x046D, 0xC52B};
  EXPECT_EQ(nodes.Added("/sys/x/hidraw0", "hidraw0", mouse), std::nullopt);
  EXPECT_EQ(nodes.Added("/sys/x/hidraw1", "hidraw1", std::nullopt), std::nullopt);  // parent unreadable
  EXPECT_EQ(nodes.Added("/sys/x/hidraw2", "hidraw2", ours), u"\\\\?\\HID#VID_0483&PID_5750#hidraw2");
  // Removals carry no ids: the path decides.
  EXPECT_EQ(nodes.Removed("/sys/x/hidraw0"), std::nullopt);
  EXPECT_EQ(nodes.Removed("/sys/x/hidraw2"), u"\\\\?\\HID#VID_0483&PID_5750#hidraw2");
  EXPECT_EQ(nodes.Removed("/sys/x/hidraw2"), std::nullopt);  // announced once
  // The removal also forgot the path, so plugging in again at the same place is announced like the
  // first time.
  EXPECT_EQ(nodes.Added("/sys/x/hidraw2", "hidraw2", ours), u"\\\\?\\HID#VID_0483&PID_5750#hidraw2");
}

}  // namespace

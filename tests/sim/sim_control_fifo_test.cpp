// The demo's control pipe: words written from outside the process plug and unplug the
// processor, with the notices a real cable gives.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "sim/control_fifo.h"
#include "tests/sim/sim_host.h"
#include "tests/support/wait.h"

namespace {

bool WaitPresent(bool present, std::source_location where = std::source_location::current()) {
  return testsupport::SleepUntil([present] { return sim::IsPresent() == present; },
                                 present ? "the processor to be present" : "the processor to be gone", where);
}

// The notices raised so far and any that follow within the wait, until `count` came: the
// listener's thread raises each notice just after the plug state changes.
std::vector<WPARAM> TakeNotices(simtest::NoticeWindow& notices, std::size_t count) {
  std::vector<WPARAM> all;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (all.size() < count && std::chrono::steady_clock::now() < until) {
    for (WPARAM w : notices.Take()) all.push_back(w);
    if (all.size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return all;
}

// As `echo word > pipe` does: open, write, close.
void Say(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

TEST(SimControlFifo, WordsFromOutsidePlugAndUnplugWithTheirNotices) {
  sim::Reset(simtest::FastOptions());
  char dir[] = "/tmp/zivra-fifo-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/control";

  // Something that is not a pipe is left alone.
  const std::string plain = std::string(dir) + "/plain";
  ::close(::open(plain.c_str(), O_CREAT | O_WRONLY, 0600));
  EXPECT_FALSE(sim::StartControlFifo(plain));

  ASSERT_TRUE(sim::StartControlFifo(path));
  struct stat st{};
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_FALSE(sim::StartControlFifo(path));  // one listener per process

  simtest::NoticeWindow notices;
  Say(path, "unplug\n");
  ASSERT_TRUE(WaitPresent(false));
  EXPECT_EQ(TakeNotices(notices, 1), std::vector<WPARAM>{DBT_DEVICEREMOVECOMPLETE});
  // Several writers one after the other, a word with spaces and CR, an unknown word.
  Say(path, "nonsense\n");
  Say(path, "  plug \r\n");
  ASSERT_TRUE(WaitPresent(true));
  EXPECT_EQ(TakeNotices(notices, 1), std::vector<WPARAM>{DBT_DEVICEARRIVAL});

  EXPECT_TRUE(sim::ApplyControlWord("reboot"));
  EXPECT_FALSE(sim::ApplyControlWord("unplugged"));
  ::unlink(path.c_str());
  ::unlink(plain.c_str());
  ::rmdir(dir);
}

}  // namespace

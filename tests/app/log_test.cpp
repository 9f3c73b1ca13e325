/*
 * Exercises the save.log writer against real files: the UTF-16 bytes it stores, line cutting,
 * flush rhythm, thread interleaving, start-up from the working folder and refusal of planted
 * files, plus the narrow/wide conversions. The fixture gives each test its own temporary folder,
 * but the log itself is reached through free functions and so is state shared by the whole
 * process. Tests therefore open, write, call CloseLog and only then read the text back; the flush
 * test alone reads while the log is open.
 */
#include "app/shell/log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/wstr.h"
#include "tests/support/log_lines.h"

namespace {

std::string ReadBytes(const std::string& path) {
  // A file that cannot be opened yields an empty string, so an absent file and an empty one look
  // the same to callers.
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

using testsupport::FromUtf16le;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/zivra-log-XXXXXX";
    dir_ = mkdtemp(tmpl);
    path_ = dir_ + "/save.log";
  }
  void TearDown() override {
    // Many tests have already closed the log, so CloseLog has to accept a second call. It comes
    // first so that no test leaves the shared log open for the next.
    CloseLog();
    std::string cmd_path = dir_;
    unlink((dir_ + "/save.log").c_str());
    unlink((dir_ + "/savelog.ini").c_str());
    // rmdir removes only an empty folder, so a test that creates other files must delete them
    // itself.
    rmdir(cmd_path.c_str());
  }
  bool Open() { return InitConsoleWindow(wstr::Utf8ToWide(path_).c_str()); }
  std::u16string Text() { return FromUtf16le(ReadBytes(path_)); }
  std::string dir_, path_;
};

TEST_F(LogTest, FirstLineIsUtf16WithoutByteOrderMarkAndReplacesOldFile) {
  { std::ofstream(path_) << "old contents that must go"; }
  ASSERT_TRUE(Open());
  CloseLog();
  const std::string bytes = ReadBytes(path_);
  // The explicit length is needed because the text is full of zero bytes: 22 characters of 2 bytes
  // each make 44.
  const std::string expected("I\0n\0i\0t\0C\0o\0n\0s\0o\0l\0e\0W\0i\0n\0d\0o\0w\0 \0O\0K\0!\0\n\0", 44);
  EXPECT_EQ(bytes, expected);
}

TEST_F(LogTest, LinesAreCutAtTheirBufferAndPercentStaysVerbatim) {
  ASSERT_TRUE(Open());
  std::u16string big(3000, u'x');
  EXPECT_EQ(WriteLog(u"%s", big), 1023);
  // The argument's own %d must not be expanded: "file " is 5 units, "50%d.spf" 8 and the line feed
  // 1, giving 14.
  EXPECT_EQ(WriteLog(u"file %s\n", u"50%d.spf"), 14);
  std::string narrow(3000, 'y');
  EXPECT_EQ(WriteLogA("%s", narrow.c_str()), 1023);
  CloseLog();
  std::u16string text = Text();
  // A cut line gets no line feed of its own, so the next line follows directly after the 1023rd
  // character.
  std::u16string expect = u"InitConsoleWindow OK!\n" + std::u16string(1023, u'x') + u"file 50%d.spf\n" +
                          std::u16string(1023, u'y');
  EXPECT_EQ(text, expect);
}

TEST_F(LogTest, NarrowLinesAreStoredAsUtf16SoWideLinesAfterThemStayAligned) {
  ASSERT_TRUE(Open());
  const std::string ansi_name = wstr::WideToAnsi(u"场景一");
  WriteLogA("odd%s\n", ansi_name.c_str());  // "odd" + 6 bytes + LF: an odd byte count
  WriteLog(u"wide %d\n", 2);
  CloseLog();
  EXPECT_EQ(Text(), u"InitConsoleWindow OK!\nodd场景一\nwide 2\n");
}

TEST_F(LogTest, FlushesAfterTheTwelfthLineThenEveryEleventh) {
  ASSERT_TRUE(Open());
  for (int i = 2; i <= 11; ++i) WriteLog(u"line %d\n", i);
  EXPECT_EQ(ReadBytes(path_).size(), 0u) << "nothing flushed after 11 lines";
  WriteLog(u"line 12\n");
  size_t after12 = ReadBytes(path_).size();
  EXPECT_GT(after12, 0u);
  for (int i = 13; i <= 22; ++i) WriteLog(u"line %d\n", i);
  EXPECT_EQ(ReadBytes(path_).size(), after12);
  WriteLog(u"line 23\n");
  EXPECT_GT(ReadBytes(path_).size(), after12);
}

TEST_F(LogTest, TwoThreadsNeverMixWithinALine) {
  ASSERT_TRUE(Open());
  auto worker = [](char16_t c) {
    std::u16string body(200, c);
    for (int i = 0; i < 300; ++i) WriteLog(u"%s\n", body);
  };
  std::thread a(worker, u'a'), b(worker, u'b');
  a.join();
  b.join();
  CloseLog();
  std::u16string text = Text();
  // Skips the opening message, which is not 200 characters long.
  size_t pos = text.find(u'\n') + 1, lines = 0;
  while (pos < text.size()) {
    size_t end = text.find(u'\n', pos);
    ASSERT_NE(end, std::u16string::npos);
    std::u16string line = text.substr(pos, end - pos);
    ASSERT_EQ(line.size(), 200u);
    // Each thread writes a single letter, so a second letter in a line means that the two threads'
    // output was mixed.
    EXPECT_EQ(line.find_first_not_of(line[0]), std::u16string::npos);
    pos = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 600u);
}

TEST_F(LogTest, WithoutTheSwitchFileNothingIsWrittenAnywhere) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The working folder belongs to the whole process, so it is put back at the end for the tests
  // that follow.
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(InitLogFromWorkingDirectory());
  EXPECT_EQ(WriteLog(u"hidden %d\n", 1), 0);
  EXPECT_EQ(WriteLogA("hidden\n"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_NE(access("save.log", F_OK), 0);
  // With the switch present the same start-up turns logging on in this folder.
  { std::ofstream("savelog.ini"); }
  testing::internal::CaptureStdout();
  EXPECT_TRUE(InitLogFromWorkingDirectory());
  // The console echo is narrow text, unlike the UTF-16 stored in the file.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "InitConsoleWindow OK!\n");
  EXPECT_EQ(access("save.log", F_OK), 0);
  ASSERT_EQ(chdir(old), 0);
}

// A working folder whose name is not UTF-8 is found byte for byte: its savelog.ini turns
// logging on and save.log is made in that very folder.
TEST_F(LogTest, AWorkingFolderNamedInBytesThatAreNotUtf8) {
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // 0xE9 followed by a space is a broken UTF-8 sequence and 0xFF never occurs in UTF-8, so a round
  // trip through wide text could not be relied on to keep this name.
  const std::string folder = dir_ + "/caf\xe9 \xff\x80";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  { std::ofstream("savelog.ini"); }
  testing::internal::CaptureStdout();
  EXPECT_TRUE(InitLogFromWorkingDirectory());
  // The text is dropped, but the call is needed to end the capture and restore standard output.
  testing::internal::GetCapturedStdout();
  CloseLog();
  EXPECT_EQ(access((folder + "/save.log").c_str(), F_OK), 0);
  ASSERT_EQ(chdir(old), 0);
  unlink((folder + "/save.log").c_str());
  unlink((folder + "/savelog.ini").c_str());
  rmdir(folder.c_str());
}

// A save.log planted as a link or as something other than a plain file is never written
// through; the log stays off and says why on standard error.
TEST_F(LogTest, OnlyAPlainFileOfItsOwnIsOpened) {
  const std::string victim = dir_ + "/victim.txt";
  struct Case {
    const char* what;
    std::function<void()> plant;
  } cases[] = {
      {"symbolic link to another file", [&] { ASSERT_EQ(symlink(victim.c_str(), path_.c_str()), 0); }},
      {"dangling symbolic link", [&] { ASSERT_EQ(symlink((dir_ + "/nowhere").c_str(), path_.c_str()), 0); }},
      {"hard link to another file", [&] { ASSERT_EQ(link(victim.c_str(), path_.c_str()), 0); }},
      {"named pipe", [&] { ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0); }},
      {"folder", [&] { ASSERT_EQ(mkdir(path_.c_str(), 0700), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    { std::ofstream(victim) << "keep me"; }
    // link() needs an existing target, so the victim is written first. A failed ASSERT inside the
    // lambda leaves only the lambda, and the loop goes on.
    c.plant();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Open());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("save.log: cannot open " + path_), std::string::npos) << err;
    EXPECT_FALSE(IsLogEnabled());
    EXPECT_EQ(WriteLog(u"lost\n"), 0);
    EXPECT_EQ(ReadBytes(victim), "keep me");
    // Opening for creation through the dangling link would have made this target file.
    EXPECT_NE(access((dir_ + "/nowhere").c_str(), F_OK), 0);
    // unlink removes the links and the pipe, rmdir the folder; whichever does not apply fails
    // harmlessly. For a symbolic link only the link goes, not its target.
    unlink(path_.c_str());
    rmdir(path_.c_str());
    unlink(victim.c_str());
  }
  // A plain file is still replaced, and nothing is said.
  { std::ofstream(path_) << "old"; }
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Open());
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  CloseLog();
  EXPECT_EQ(Text(), u"InitConsoleWindow OK!\n");
}

TEST(LogConversions, CutAndTerminate) {
  char16_t w[4];
  // The result counts the terminator: three characters and the zero fill all 4 places.
  EXPECT_EQ(AnsiToWide("abcdef", w, 4), 4);
  EXPECT_EQ(std::u16string(w), u"abc");
  char a[4];
  // The full text needs 1 + 2 + 2 bytes and a terminator, 6 in all; the cut falls between
  // characters, never inside a two-byte one.
  EXPECT_EQ(WideToAnsi(u"a中文", a, 4), 4);  // "a" + 2 bytes + terminator
  EXPECT_EQ(std::string(a), wstr::WideToAnsi(u"a中"));
  EXPECT_EQ(WideToAnsi(u"中", a, 2), 1);     // no room for the character: just the terminator
  EXPECT_EQ(a[0], '\0');
}

}  // namespace

/*
 * Checks how the private-profile calls read and rewrite an INI file, using real files and raw
 * bytes so that encodings, line ends and untouched lines are held as well as values. Put lays down
 * the starting bytes of config.ini, the calls under test reach the same file through the wide
 * path, and Bytes reads back what they left. Each test gets a new folder that is removed
 * afterwards, so nothing carries over. The later tests add modes, owners and symbolic links with
 * POSIX calls and look at what a write leaves around the file.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "platform/wstr.h"

namespace {

class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp fills in the X characters in place, so the template must be a writable array.
    char tmpl[] = "/tmp/ini_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = wstr::Utf8ToWide(dir_ + "/config.ini");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Binary mode keeps CR, LF and zero bytes as given. The temporary stream closes at the end of
  // the statement, so the bytes are in the file before the next call looks.
  void Put(const std::string& bytes) {
    std::ofstream(dir_ + "/config.ini", std::ios::binary) << bytes;
  }
  std::string Bytes() {
    std::ifstream in(dir_ + "/config.ini", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string dir_;
  std::u16string path_;
};

TEST_F(IniFile, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(GetPrivateProfileIntW(u"config", u"lan", 7, path_.c_str()), 7u);
  Put("[other]\nlan=1\n[config]\nx=2\n");
  EXPECT_EQ(GetPrivateProfileIntW(u"config", u"lan", 7, path_.c_str()), 7u);
  EXPECT_EQ(GetPrivateProfileIntW(u"missing", u"x", 7, path_.c_str()), 7u);
}

TEST_F(IniFile, IntegerValuesAsTheProfileCallReadsThem) {
  struct Case {
    const char* value;
    // Signed, because the call returns an unsigned value: -3 comes back as 4294967293 and the cast
    // below turns it into -3 again.
    std::int32_t expected;
  } cases[] = {
      {"1", 1}, {"0", 0}, {"2", 2}, {"  42  ", 42}, {"-3", -3}, {"+5", 5}, {"12abc", 12},
      {"abc", 0}, {"0x1F", 31}, {"0b101", 5}, {"0o17", 15}, {"", 7}, {"\"9\"", 9},
  };
  // Text such as abc gives 0, but an empty value gives the default 7, as if the key were absent.
  // Digits stop at the first character that does not fit, and the prefixes 0x, 0o and 0b choose
  // base 16, 8 and 2, so 0o17 is 15.
  for (const auto& c : cases) {
    Put(std::string("[config]\r\nlan=") + c.value + "\r\n");
    EXPECT_EQ(static_cast<std::int32_t>(GetPrivateProfileIntW(u"config", u"lan", 7, path_.c_str())),
              c.expected)
        << c.value;
  }
}

TEST_F(IniFile, NamesIgnoreCaseAndBlanksAndTheFirstMatchWins) {
  // Three lines could answer to lan; 3 wins because its section and its line both come first,
  // despite the blanks around the names and the value.
  Put("; comment=9\n [ Config ] \n  LAN =  3 \nlan=4\n[config]\nlan=5\n");
  EXPECT_EQ(GetPrivateProfileIntW(u"CONFIG", u"Lan", 0, path_.c_str()), 3u);
  EXPECT_EQ(GetPrivateProfileIntW(u"config", u"; comment", 0, path_.c_str()), 0u);
  char16_t buf[4];
  Put("[s]\nname=\"quoted text\"\n");
  // Four units hold three characters and the terminator, which the return value leaves out. The
  // quotes are taken off before the cut, or the result would begin with one.
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"name", u"d", buf, 4, path_.c_str()), 3u);
  EXPECT_EQ(std::u16string(buf), u"quo");
  EXPECT_EQ(GetPrivateProfileStringW(u"s", u"none", u"dflt", buf, 4, path_.c_str()), 3u);
  EXPECT_EQ(std::u16string(buf), u"dfl");
}

TEST_F(IniFile, WritingCreatesTheFileAndSectionThenReplacesInPlace) {
  ASSERT_TRUE(WritePrivateProfileStringW(u"config", u"lan", u"1", path_.c_str()));
  EXPECT_EQ(Bytes(), "[config]\r\nlan=1\r\n");
  ASSERT_TRUE(WritePrivateProfileStringW(u"config", u"lan", u"0", path_.c_str()));
  EXPECT_EQ(Bytes(), "[config]\r\nlan=0\r\n");

  Put("[a]\nx=1\n\n[Config]\nother=2\nLan=1\n\n[b]\ny=3\n");
  // The section is found without regard to case and its header stays as [Config], while the key's
  // line takes the caller's spelling, so Lan=1 becomes lan=0.
  ASSERT_TRUE(WritePrivateProfileStringW(u"config", u"lan", u"0", path_.c_str()));
  EXPECT_EQ(Bytes(), "[a]\nx=1\n\n[Config]\nother=2\nlan=0\n\n[b]\ny=3\n");
  // A new key goes after the section's last line with text, ahead of the blank line that parts it
  // from the next section.
  ASSERT_TRUE(WritePrivateProfileStringW(u"a", u"new", u"v", path_.c_str()));
  EXPECT_EQ(Bytes(), "[a]\nx=1\nnew=v\n\n[Config]\nother=2\nlan=0\n\n[b]\ny=3\n");
  // A null value removes the key's line and leaves the header [b]. A null key removes the whole
  // section with its trailing blank line, so the result starts at [Config].
  ASSERT_TRUE(WritePrivateProfileStringW(u"b", u"y", nullptr, path_.c_str()));
  ASSERT_TRUE(WritePrivateProfileStringW(u"a", nullptr, nullptr, path_.c_str()));
  EXPECT_EQ(Bytes(), "[Config]\nother=2\nlan=0\n\n[b]\n");
}

TEST_F(IniFile, UnicodeFilesKeepTheirEncodingAndAnsiHoldsChinese) {
  // The length is given because zero bytes would end a plain C string: two bytes of mark and eight
  // UTF-16LE characters make 18. The literal is split before the 1 so that \0 and 1 are not read
  // together as one octal escape.
  Put(std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0" "1\0\n\0", 18));
  EXPECT_EQ(GetPrivateProfileIntW(u"s", u"k", 0, path_.c_str()), 1u);
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"k", u"2", path_.c_str()));
  EXPECT_EQ(Bytes(), std::string("\xFF\xFE[\0s\0]\0\n\0k\0=\0" "2\0\n\0", 18));

  Put("");
  // With no byte-order mark to follow, the text goes out in CP936: 中 as D6 D0 and 文 as CE C4.
  ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"name", u"中文", path_.c_str()));
  EXPECT_EQ(Bytes(), "[s]\r\nname=\xD6\xD0\xCE\xC4\r\n");
  char16_t buf[16];
  GetPrivateProfileStringW(u"s", u"name", u"", buf, 16, path_.c_str());
  EXPECT_EQ(std::u16string(buf), u"中文");
}

TEST_F(IniFile, AWriteIntoAMissingFolderFailsAndLeavesNothing) {
  const std::u16string bad = wstr::Utf8ToWide(dir_ + "/no/such/config.ini");
  EXPECT_FALSE(WritePrivateProfileStringW(u"config", u"lan", u"1", bad.c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/no"));
}

// A write changes the one line it sets and no other byte of the file.
TEST_F(IniFile, AWriteChangesOnlyTheLineItSets) {
  struct Case {
    const char* what;
    std::string before, after;
    std::uint32_t read;  // the value read before the write
  } cases[] = {
      {"UTF-8 comment", "; r\xC3\xA9glage \xE4\xB8\xAD\xE6\x96\x87\r\n[config]\r\nlan=0\r\n",
       "; r\xC3\xA9glage \xE4\xB8\xAD\xE6\x96\x87\r\n[config]\r\nlan=1\r\n", 0},
      {"UTF-8 byte-order mark", "\xEF\xBB\xBF[config]\nlan=0\n", "\xEF\xBB\xBF[config]\nlan=1\n", 0},
      {"mixed line ends and no end on the last line", "[config]\r\nx=1\nlan=2", "[config]\r\nx=1\nlan=1", 2},
      {"key added to a last line without an end", "[config]\nx=1", "[config]\nx=1\nlan=1\n", 7},
      {"blanks and case kept elsewhere", "[other]\n  K = v  \n[CONFIG]\n\tLan = 3 ; note\n",
       "[other]\n  K = v  \n[CONFIG]\nlan=1\n", 3},
      {"bytes that are not CP936", "; \x80\xFF\xFE\n[config]\nlan=0\n", "; \x80\xFF\xFE\n[config]\nlan=1\n", 0},
  };
  // In the case with the indented Lan, the number ends at the blank, so 3 is read, and the write
  // replaces the whole line with its tab and note. A last line without an end gets one before a
  // new key follows it; when it is itself replaced, it stays without.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.before);
    EXPECT_EQ(GetPrivateProfileIntW(u"config", u"lan", 7, path_.c_str()), c.read);
    ASSERT_TRUE(WritePrivateProfileStringW(u"config", u"lan", u"1", path_.c_str()));
    EXPECT_EQ(Bytes(), c.after);
    EXPECT_EQ(GetPrivateProfileIntW(u"config", u"lan", 7, path_.c_str()), 1u);
  }
}

// The file is replaced through a temporary file of unpredictable name beside the real
// target; its mode and a symbolic link to it stay, and a name planted where a fixed
// temporary name would be is never written through.
TEST_F(IniFile, TheRewriteKeepsModeLinksAndPlantedNamesAlone) {
  namespace fs = std::filesystem;
  Put("[config]\nlan=0\n");
  ASSERT_EQ(chmod((dir_ + "/config.ini").c_str(), 0600), 0);
  const std::string victim = dir_ + "/victim";
  { std::ofstream(victim) << "keep"; }
  // Links under two guessable names, with and without the process number, lead to the victim;
  // writing through either would change its text.
  for (const std::string& planted : {dir_ + "/config.ini.tmp" + std::to_string(::getpid()), dir_ + "/config.ini.tmp"})
    ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileStringW(u"config", u"lan", u"1", path_.c_str()));
  EXPECT_EQ(Bytes(), "[config]\nlan=1\n");
  EXPECT_EQ(fs::status(dir_ + "/config.ini").permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);
  std::ifstream in(victim);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "keep");
  // Nothing but the planted names, the victim and the file itself is left in the folder.
  size_t entries = 0;
  // rfind with position 0 tests for a prefix, so this counts the names that begin with .config.
  for (const auto& e : fs::directory_iterator(dir_)) entries += e.path().filename().string().rfind(".config", 0) == 0;
  EXPECT_EQ(entries, 0u);

  // config.ini as a link to a file elsewhere: the link stays and its target changes.
  fs::create_directory(dir_ + "/real");
  { std::ofstream(dir_ + "/real/config.ini") << "[config]\nlan=0\n"; }
  fs::remove(dir_ + "/config.ini");
  // A relative target is resolved from the folder that holds the link, so the working directory
  // does not matter here.
  ASSERT_EQ(symlink("real/config.ini", (dir_ + "/config.ini").c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileStringW(u"config", u"lan", u"1", path_.c_str()));
  EXPECT_TRUE(fs::is_symlink(dir_ + "/config.ini"));
  EXPECT_EQ(Bytes(), "[config]\nlan=1\n");
}

// config.ini as a symbolic link is written through only when the link, any link it
// passes and its target are the user's and no link's folder is writable by anyone else
// (a link on the way could be swapped as well as the first one); otherwise the
// write is refused with a line on standard error and the target keeps its text.
TEST_F(IniFile, ALinkIsWrittenThroughOnlyWhenNoOneElseCouldHavePlantedIt) {
  namespace fs = std::filesystem;
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* what;
    mode_t folderMode;
    bool otherOwnsFolder, otherOwnsLink, otherOwnsTarget;
    bool written;
    mode_t hopFolderMode = 0;  // not 0: the link goes through a second link in a folder of this mode
  };
  // The sticky bit stops users from removing one another's files but not from creating new ones,
  // so 01777 is refused like 0777.
  const Case cases[] = {
      {"the user's own link in the user's folder", 0700, false, false, false, true},
      {"a folder everyone can write", 0777, false, false, false, false},
      {"a sticky folder everyone can write", 01777, false, false, false, false},
      {"a folder the group can write", 0770, false, false, false, false},
      {"a folder of another user", 0755, true, false, false, false},
      {"a link of another user", 0700, false, true, false, false},
      {"a target of another user", 0700, false, false, true, false},
      {"through a second link in the user's folder", 0700, false, false, false, true, 0700},
      {"through a second link in a folder everyone can write", 0700, false, false, false, false, 01777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.otherOwnsFolder || c.otherOwnsLink || c.otherOwnsTarget) && ::getuid() != 0) {
      std::printf("skipped without root (needs another user's file): %s\n", c.what);
      continue;
    }
    const std::string links = dir_ + "/links", real = dir_ + "/real", hops = dir_ + "/hops";
    fs::remove_all(links);
    fs::remove_all(real);
    fs::remove_all(hops);
    fs::create_directory(links);
    fs::create_directory(real);
    const std::string target = real + "/dotfile", link = links + "/config.ini", hop = hops + "/dotfile";
    { std::ofstream(target) << "[config]\nlan=0\n"; }
    if (c.hopFolderMode) {
      fs::create_directory(hops);
      ASSERT_EQ(symlink(target.c_str(), hop.c_str()), 0);
      ASSERT_EQ(chmod(hops.c_str(), c.hopFolderMode), 0);
    }
    ASSERT_EQ(symlink((c.hopFolderMode ? hop : target).c_str(), link.c_str()), 0);
    if (c.otherOwnsTarget) {
      ASSERT_EQ(chown(target.c_str(), kOther, kOther), 0);
    }
    if (c.otherOwnsLink) {
      // lchown changes the link itself; chown would follow it and change the target, which is a
      // separate case.
      ASSERT_EQ(lchown(link.c_str(), kOther, kOther), 0);
    }
    if (c.otherOwnsFolder) {
      ASSERT_EQ(chown(links.c_str(), kOther, kOther), 0);
    }
    ASSERT_EQ(chmod(links.c_str(), c.folderMode), 0);
    const std::u16string path = wstr::Utf8ToWide(link);
    ::testing::internal::CaptureStderr();
    const bool ok = WritePrivateProfileStringW(u"config", u"lan", u"1", path.c_str());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ok, c.written);
    EXPECT_TRUE(fs::is_symlink(link));
    std::ifstream in(target, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, c.written ? "[config]\nlan=1\n" : "[config]\nlan=0\n");
    if (c.written) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(link + ": not written: "), std::string::npos) << err;
    }
    ASSERT_EQ(chmod(links.c_str(), 0700), 0);
    if (c.hopFolderMode) {
      ASSERT_EQ(chmod(hops.c_str(), 0700), 0);
    }
  }
}

// A file beyond 64 KiB is neither read nor rewritten.
TEST_F(IniFile, AnOversizedFileIsRefused) {
  // The file is 15 + 65536 + 1 = 65552 bytes, 16 over the limit. The key sits at its very start,
  // so getting the default shows that the file is refused as a whole and not read up to the limit.
  const std::string big = "[config]\nlan=1\n" + std::string(64 * 1024, ';') + "\n";
  Put(big);
  EXPECT_EQ(GetPrivateProfileIntW(u"config", u"lan", 7, path_.c_str()), 7u);
  EXPECT_FALSE(WritePrivateProfileStringW(u"config", u"lan", u"0", path_.c_str()));
  EXPECT_EQ(Bytes(), big);
  Put("[config]\nlan=1\n" + std::string(64 * 1024 - 16, ';'));  // exactly 64 KiB is read
  EXPECT_EQ(GetPrivateProfileIntW(u"config", u"lan", 7, path_.c_str()), 1u);
}

}  // namespace

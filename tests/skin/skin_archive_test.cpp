/*
 * Checks the skin archive in three forms: as a resource embedded in the running executable, as an
 * encrypted zip opened through ArchiveReader, and as an XML registry whose ids and image paths are
 * looked up again. The tests share no state; those that need the zip open their own reader. The
 * registry tests read xml/res.xml out of the archive, parse it with pugixml and follow what it
 * lists back into the same archive. The source tree at ZIVRA_SKIN_SOURCE_DIR is the reference for
 * content, so it must be present when the tests run.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <set>

#include "platform/resources.h"
#include "tests/skin/archive_reader.h"

namespace fs = std::filesystem;

namespace {

// Binary mode and stream-buffer iterators keep every byte, whitespace and NULs included. A file
// that cannot be opened gives an empty string, not an error.
std::string FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SkinResource, TheArchiveIsEmbeddedUnderItsNameAndType) {
  auto blob = resources::Find(u"IDR_ZIPRES", u"ZIPRES");
  ASSERT_TRUE(blob);
  EXPECT_GT(blob->size, 1000u);
  // These four bytes are the signature that starts a zip's first local file header. Both strings
  // get an explicit length, since the blob is not NUL-terminated text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob->data), 4), std::string("PK\x03\x04", 4));
  // Name and type are matched without regard to case, but both must match: the right name under
  // another type finds nothing.
  EXPECT_TRUE(resources::Find(u"idr_zipres", u"ZipRes"));
  EXPECT_FALSE(resources::Find(u"IDR_ZIPRES", u"RCDATA"));

  HRSRC res = FindResourceW(nullptr, u"IDR_ZIPRES", u"ZIPRES");
  ASSERT_NE(res, nullptr);
  // The Win32-style calls must lead to the same memory as resources::Find, so the pointers are
  // compared, not the contents.
  EXPECT_EQ(SizeofResource(nullptr, res), blob->size);
  EXPECT_EQ(LockResource(LoadResource(nullptr, res)), blob->data);
  EXPECT_EQ(FindResourceW(nullptr, u"IDR_MISSING", u"ZIPRES"), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
  EXPECT_EQ(LockResource(nullptr), nullptr);
}

TEST(SkinResource, ThePasswordIsThreeLowerCaseWordsOfEighteenCharacters) {
  const std::string pw = SkinArchivePassword();
  EXPECT_EQ(pw.size(), 18u);
  // Three words of lower-case letters joined by two hyphens.
  int hyphens = 0;
  bool letters_only = true;
  // A hyphen at either end or right after another clears letters_only, so exactly two hyphens
  // leave three non-empty words. In "ab--cd" the hyphen at index 3 fails because index 2 is one
  // too. Testing i == 0 first keeps pw[i - 1] inside the string.
  for (size_t i = 0; i < pw.size(); ++i) {
    if (pw[i] == '-') {
      ++hyphens;
      if (i == 0 || i + 1 == pw.size() || pw[i - 1] == '-') letters_only = false;
    } else if (pw[i] < 'a' || pw[i] > 'z') {
      letters_only = false;
    }
  }
  EXPECT_EQ(hyphens, 2);
  EXPECT_TRUE(letters_only);
  // The program holds it masked: its text stands neither in the executable nor in the
  // archive it embeds.
  const std::string exe = FileBytes("/proc/self/exe");
  // An unreadable executable would come back empty, and the search below would then pass without
  // having looked at anything.
  ASSERT_GT(exe.size(), 1000u);
  EXPECT_TRUE(exe.find(pw) == std::string::npos);
  auto blob = resources::Find(u"IDR_ZIPRES", u"ZIPRES");
  ASSERT_TRUE(blob);
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(blob->data), blob->size).find(pw) == std::string::npos);
}

TEST(SkinResource, EveryEntryIsEncryptedAndOnlyThePasswordOpensIt) {
  ArchiveReader zip;
  ASSERT_TRUE(zip.ok());
  const auto names = zip.Names();
  ASSERT_FALSE(names.empty());
  for (const auto& name : names) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat(zip.get(), name.c_str(), 0, &st), 0) << name;
    EXPECT_EQ(st.encryption_method, ZIP_EM_TRAD_PKWARE) << name;
    EXPECT_TRUE(zip.Read(name)) << name;
  }
  // The loop has shown that this entry opens with the reader's default password, so a failure here
  // is due to the password alone.
  EXPECT_FALSE(zip.Read("xml/res.xml", "wrong-password-xyz"));
  EXPECT_FALSE(zip.Read("xml/res.xml", ""));
}

TEST(SkinResource, TheArchiveHoldsTheSkinSourcesByteForByte) {
  ArchiveReader zip;
  ASSERT_TRUE(zip.ok());
  const fs::path root = ZIVRA_SKIN_SOURCE_DIR;
  int files = 0;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    // Build scripts are skipped at any depth; every other regular file under the root must be in
    // the archive.
    if (!e.is_regular_file() || e.path().filename() == "CMakeLists.txt") continue;
    // Entry names are relative to the root with forward slashes: <root>/xml/msg.xml is looked up
    // as "xml/msg.xml".
    const std::string name = fs::relative(e.path(), root).generic_string();
    auto bytes = zip.Read(name);
    ASSERT_TRUE(bytes) << name;
    EXPECT_EQ(*bytes, FileBytes(e.path())) << name;
    ++files;
  }
  // Guards against a nearly empty source folder, for which the loop would pass with little or
  // nothing compared.
  EXPECT_GE(files, 5);
  for (const char* must : {"xml/res.xml", "xml/msg.xml", "xml/about.xml", "lan/lan_en.xml", "lan/lan_cn.xml"})
    EXPECT_TRUE(zip.Read(must)) << must;
}

TEST(SkinResource, EveryRegisteredImageExistsAtEveryLadderScale) {
  ArchiveReader zip;
  ASSERT_TRUE(zip.ok());
  auto res = zip.Read("xml/res.xml");
  ASSERT_TRUE(res);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(res->data(), res->size()));
  int images = 0;
  for (pugi::xpath_node n : doc.select_nodes("//Image")) {
    const std::string path = n.node().attribute("path").value();
    auto base = zip.Read(path);
    ASSERT_TRUE(base) << path;
    int w0, h0, comp;
    // Only the image header is parsed for the dimensions; no pixels are decoded.
    ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(base->data()), static_cast<int>(base->size()),
                                      &w0, &h0, &comp))
        << path;
    for (int scale : {80, 150, 200, 300}) {
      const std::string variant = path.substr(0, path.size() - 4) + "@" + std::to_string(scale) + ".png";
      auto bytes = zip.Read(variant);
      ASSERT_TRUE(bytes) << variant;
      int w, h;
      ASSERT_TRUE(stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes->data()),
                                        static_cast<int>(bytes->size()), &w, &h, &comp));
      // Halves round away from zero: an image 25 pixels wide needs a 150 % variant of 38, from
      // 37.5.
      EXPECT_EQ(w, std::lround(w0 * scale / 100.0)) << variant;
      EXPECT_EQ(h, std::lround(h0 * scale / 100.0)) << variant;
    }
    ++images;
  }
  EXPECT_GE(images, 40);
}

TEST(SkinResource, TheRegistryNamesEveryWindowLayout) {
  ArchiveReader zip;
  auto res = zip.Read("xml/res.xml");
  ASSERT_TRUE(res);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_buffer(res->data(), res->size()));
  std::set<std::string> ids;
  for (pugi::xpath_node n : doc.select_nodes("//Xml")) ids.insert(n.node().attribute("id").value());
  // The check runs one way: ids beyond this list may be added to the registry freely, but removing
  // or renaming one of these fails.
  for (const char* id : {"XML_MAIN", "XML_MSG", "XML_ABOUT", "XML_AUTO_CAL", "XML_SENCE_PROFILE", "XML_MSG_NAME",
                         "XML_LOADING", "XML_NOISE_THRESHOLD", "XML_MIXER", "XML_LINK_SEL", "XML_KTV",
                         "XML_POWEROFF_DELAY", "XML_CHECKBOX_MSG", "XML_FORCE_UPDATE", "XML_UPDATE_FW"})
    EXPECT_TRUE(ids.count(id)) << id;
}

}  // namespace

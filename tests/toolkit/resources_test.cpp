// The skin archive from memory, loose folders, the id registry and the image cache.
#include <gtest/gtest.h>
#include <zip.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "test_window.h"
#include "platform/wstr.h"
#include "toolkit/render.h"
#include "toolkit/resources.h"

namespace tktest {
namespace {

using driver::UiDriver;

// Exercises the way skin data reaches a window: bytes from an encrypted in-memory ZIP or a loose
// folder, ids mapped to paths by the registry, images picked by scale, and finally a window built
// from a layout id. Each test gets a fresh archive from the fixture and chooses the source through
// static CPaintManagerUI calls. The source, registry and path outlive a window, so the fixture
// resets them after each test. An archive has to be set before files or ids are loaded from it.
std::string Png(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes.toStdString();
}

// Builds a ZIP in memory; entries are encrypted with traditional PKWARE encryption when
// a password is given.
std::vector<unsigned char> MakeZip(const std::vector<std::pair<std::string, std::string>>& entries, const char* pw) {
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  // zip_open_from_source takes over the caller's reference and zip_close releases it. The extra
  // reference keeps the buffer alive so the finished archive can be read back below.
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  for (auto& [name, data] : entries) {
    // The last argument of zip_source_buffer hands the block to libzip, which releases it with
    // free, so it must come from malloc. The extra byte keeps an empty entry from asking for zero
    // bytes.
    char* copy = static_cast<char*>(std::malloc(data.size() + 1));
    std::memcpy(copy, data.data(), data.size());
    zip_source_t* s = zip_source_buffer(za, copy, data.size(), 1);
    zip_int64_t i = zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_UTF_8);
    if (pw) zip_file_set_encryption(za, static_cast<zip_uint64_t>(i), ZIP_EM_TRAD_PKWARE, pw);
  }
  // Entries are compressed, encrypted and written to the buffer only here, so src has no archive
  // to read before this call.
  zip_close(za);
  std::vector<unsigned char> out;
  zip_source_open(src);
  // The position at the end gives the archive's size; the second seek goes back to the start for
  // the read.
  zip_source_seek(src, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(src);
  zip_source_seek(src, 0, SEEK_SET);
  out.resize(static_cast<size_t>(size));
  zip_source_read(src, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(src);
  zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

// Covers the registry's cases: entries nested in a group, a second XML_MAIN written with
// upper-case tag and attributes, an image without a path, and a tag that is neither Xml nor Image.
const char* kRes = R"(<Res>
  <Group><Xml id="XML_MAIN" path="xml/main.xml"/><Image id="IMG_A" path="img/a.png"/></Group>
  <XML ID="XML_MAIN" PATH="xml/other.xml"/>
  <Image id="no_path"/>
  <Other id="x" path="y"/>
</Res>)";

const char* kMain = R"(<Window size="120,60"><VerticalLayout name="root" bkcolor="#FF102030">
  <Label name="title" text="标题" height="20"/><Control name="pic" bkimage="IMG_A" height="20"/>
</VerticalLayout></Window>)";

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiDriver::Init();
    // The 150 % picture differs from the base in both size and colour, 12 x 6 blue against 8 x 4
    // red, so a test can tell which one was loaded.
    zip_ = MakeZip({{"xml/res.xml", kRes}, {"xml/main.xml", kMain}, {"img/a.png", Png(8, 4, Qt::red)},
                    {"img/a@150.png", Png(12, 6, Qt::blue)}},
                   "alpha-beta-gamma12");
  }
  // The archive, the id map and the resource path are shared by the whole process; without this
  // reset one test's skin would still be found by the next.
  void TearDown() override {
    CPaintManagerUI::Term();
    CResourceManager::GetInstance()->ResetResourceMap();
    CPaintManagerUI::SetResourcePath(u"");
    UiDriver::Pump();
  }
  std::vector<unsigned char> zip_;
};

TEST_F(ResourcesTest, EncryptedArchiveIsReadFromMemoryByEitherSeparator) {
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip_.data(), static_cast<unsigned>(zip_.size()), u"alpha-beta-gamma12"));
  // Lookup must treat both slashes alike, ignore case and accept a leading slash, since all four
  // spellings name the same entry.
  for (const char16_t* p : {u"xml\\res.xml", u"xml/res.xml", u"XML\\RES.XML", u"/xml/res.xml"}) {
    auto data = LoadSkinFile(p);
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(std::string(data->begin(), data->end()), kRes);
  }
  EXPECT_FALSE(LoadSkinFile(u"xml/missing.xml").has_value());
}

TEST_F(ResourcesTest, WrongPasswordAndCorruptedDataAreRefused) {
  auto a = CSkinArchive::OpenMemory(zip_.data(), zip_.size(), "wrong-password-xyz");
  // A ZIP's directory is not encrypted, so opening succeeds even with a wrong password and the
  // refusal comes only when an entry is read.
  ASSERT_TRUE(a);
  EXPECT_FALSE(a->Read(u"xml/res.xml").has_value());
  // Flip one byte inside the first entry's data: the CRC-32 no longer matches.
  std::vector<unsigned char> bad = zip_;
  // The first local header starts at offset 0, with the name and extra lengths as little-endian
  // 16-bit values at 26 and 28, and its fixed part is 30 bytes long. For "xml/res.xml" the name
  // takes 11 bytes, so the data starts at 41 plus the extra length. Going 20 bytes further passes
  // the 12-byte encryption header and lands in the content.
  size_t nameLen = bad[26] | (bad[27] << 8), extraLen = bad[28] | (bad[29] << 8);
  bad[30 + nameLen + extraLen + 20] ^= 0x55;
  auto b = CSkinArchive::OpenMemory(bad.data(), bad.size(), "alpha-beta-gamma12");
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->Read(u"xml/res.xml").has_value());
  // Damage to one entry must not spread: the others stay readable from the same archive.
  EXPECT_TRUE(b->Read(u"xml/main.xml").has_value());
  EXPECT_FALSE(CSkinArchive::OpenMemory("not a zip", 9, "x"));
  EXPECT_FALSE(CSkinArchive::OpenMemory(nullptr, 0, "x"));
}

TEST_F(ResourcesTest, RegistryTakesLeafEntriesAndTheFirstIdWins) {
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip_.data(), static_cast<unsigned>(zip_.size()), u"alpha-beta-gamma12"));
  auto* rm = CResourceManager::GetInstance();
  ASSERT_TRUE(rm->LoadResource(u"xml\\res.xml"));
  // The grouped entry comes first in the document, so the later xml/other.xml does not replace it.
  EXPECT_EQ(rm->GetXmlPath(u"XML_MAIN"), u"xml/main.xml");
  EXPECT_EQ(rm->GetImagePath(u"IMG_A"), u"img/a.png");
  EXPECT_EQ(rm->GetImagePath(u"no_path"), u"");
  EXPECT_EQ(rm->GetXmlPath(u"x"), u"");
  // LoadResource takes either a file path or the XML text itself. Malformed text is refused, and a
  // later valid text can still add ids.
  EXPECT_FALSE(rm->LoadResource(u"<broken"));
  EXPECT_TRUE(rm->LoadResource(u"<R><Image id=\"B\" path=\"b.png\"/></R>"));
  EXPECT_EQ(rm->GetImagePath(u"B"), u"b.png");
}

TEST_F(ResourcesTest, ImageCachePrefersTheScaledVariant) {
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip_.data(), static_cast<unsigned>(zip_.size()), u"alpha-beta-gamma12"));
  auto* cache = CImageCache::GetInstance();
  const TImageInfo* base = cache->GetImage(u"img/a.png", {}, 0, 100);
  ASSERT_TRUE(base);
  EXPECT_EQ(base->nX, 8);
  EXPECT_EQ(base->nY, 4);
  const TImageInfo* big = cache->GetImage(u"img/a.png", {}, 0, 150);
  ASSERT_TRUE(big);
  // nX is the variant's own pixel width, 12, not the base width of 8; nScale tells the caller
  // which scale the pixels were made for.
  EXPECT_EQ(big->nX, 12);
  EXPECT_EQ(big->nScale, 150);
  // There is no variant for 200 %, so the 8 pixel base image is returned rather than the 150 %
  // one.
  const TImageInfo* fallback = cache->GetImage(u"img/a.png", {}, 0, 200);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->nX, 8);
  EXPECT_FALSE(cache->GetImage(u"img/none.png", {}, 0, 100));
}

TEST_F(ResourcesTest, ImageDescriptionsParse) {
  // A description is a list of key='value' pairs with single or double quotes, and the name may
  // come from file or res. Text without any pairs is taken whole as the name, as the last case
  // shows.
  TDrawInfo d = TDrawInfo::Parse(u"file='a.png' source='0,0,10,5' dest='1,2,11,7' corner='2,2,2,2' fade='128' mask='#FFFF00FF'");
  EXPECT_EQ(d.sName, u"a.png");
  EXPECT_TRUE(d.bSource);
  EXPECT_EQ(d.rcSource, (RECT{0, 0, 10, 5}));
  EXPECT_EQ(d.rcDest, (RECT{1, 2, 11, 7}));
  EXPECT_EQ(d.rcCorner, (RECT{2, 2, 2, 2}));
  EXPECT_EQ(d.uFade, 128);
  EXPECT_EQ(d.dwMask, 0xFFFF00FFu);
  TDrawInfo r = TDrawInfo::Parse(u"res=\"b.png\" restype=\"PNG\"");
  EXPECT_EQ(r.sName, u"b.png");
  EXPECT_EQ(r.sResType, u"PNG");
  EXPECT_EQ(TDrawInfo::Parse(u"plain.png").sName, u"plain.png");
}

TEST_F(ResourcesTest, WindowBuildsFromALayoutIdInTheArchiveAndDrawsItsImage) {
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip_.data(), static_cast<unsigned>(zip_.size()), u"alpha-beta-gamma12"));
  ASSERT_TRUE(CResourceManager::GetInstance()->LoadResource(u"xml\\res.xml"));
  TestWindow w(u"XML_MAIN");
  w.Open();
  EXPECT_EQ(w.GetClientRect(), (RECT{0, 0, 120, 60}));
  ASSERT_TRUE(w.Get<CControlUI>(u"title"));
  EXPECT_EQ(w.Get<CControlUI>(u"title")->GetText(), u"标题");
  // The title takes y 0 to 20 and the picture y 20 to 40, so (60, 30) is inside the image and (60,
  // 50) is below both controls.
  EXPECT_EQ(UiDriver::PixelAt(&w, 60, 30) & 0xFFFFFF, 0xFF0000u);  // the red image, stretched
  EXPECT_EQ(UiDriver::PixelAt(&w, 60, 50) & 0xFFFFFF, 0x102030u);  // the background colour
  w.DestroyWindow();
}

TEST_F(ResourcesTest, LooseFolderServesFilesUnderTheResourcePath) {
  auto dir = std::filesystem::temp_directory_path() / ("zivra_tk_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "xml");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // LoadSkinFile reads it.
  std::ofstream(dir / "xml" / "loose.xml") << "<Window/>";
  CPaintManagerUI::SetResourceType(UILIB_FILE);
  CPaintManagerUI::SetResourcePath(wstr::Utf8ToWide(dir.string() + "/"));
  auto data = LoadSkinFile(u"xml\\loose.xml");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(std::string(data->begin(), data->end()), "<Window/>");
  std::filesystem::remove_all(dir);
}

// A folder with the skin's files as loose files, made the working directory while it lives.
class FolderWithSkinFiles {
 public:
  FolderWithSkinFiles() {
    // mkdtemp writes the unique name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/zivra_tk_cwd_XXXXXX";
    dir_ = ::mkdtemp(tmpl);
    std::filesystem::create_directories(dir_ / "xml");
    std::filesystem::create_directories(dir_ / "skin" / "xml");
    // main.xml lies only in the working directory, while extra.xml lies there and in the skin
    // folder. A test can therefore tell which of the two places served a file.
    std::ofstream(dir_ / "xml" / "main.xml") << kMain;
    std::ofstream(dir_ / "xml" / "extra.xml") << "<Window/>";
    std::ofstream(dir_ / "skin" / "xml" / "extra.xml") << "<Window/>";
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~FolderWithSkinFiles() {
    // The old working directory is restored first, so the process is not left inside a folder that
    // is being deleted.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::u16string SkinPath() const { return wstr::Utf8ToWide((dir_ / "skin").string() + "/"); }

 private:
  std::filesystem::path dir_, old_;
};

// With the archive resource type, files are read from the archive alone: neither the
// resource folder nor the working directory stands in for a missing entry or archive.
TEST_F(ResourcesTest, TheArchiveTypeReadsOnlyFromTheArchive) {
  FolderWithSkinFiles folder;
  CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
  CPaintManagerUI::SetResourcePath(folder.SkinPath());
  EXPECT_FALSE(LoadSkinFile(u"xml/extra.xml").has_value()) << "no archive";
  EXPECT_FALSE(LoadSkinFile(u"xml\\main.xml").has_value()) << "no archive";
  ASSERT_TRUE(CPaintManagerUI::SetResourceZip(zip_.data(), static_cast<unsigned>(zip_.size()), u"alpha-beta-gamma12"));
  EXPECT_TRUE(LoadSkinFile(u"xml/main.xml").has_value());
  EXPECT_FALSE(LoadSkinFile(u"xml/extra.xml").has_value()) << "entry missing from the archive";
  // Loose files come from the resource folder only, never from the working directory.
  CPaintManagerUI::Term();
  // The resource path set at the start is still in force after Term, so only the type changes
  // here.
  CPaintManagerUI::SetResourceType(UILIB_FILE);
  EXPECT_TRUE(LoadSkinFile(u"xml/extra.xml").has_value());
  EXPECT_FALSE(LoadSkinFile(u"xml/main.xml").has_value());
  // extra.xml also exists in the working directory, so the refusal shows that clearing the path
  // does not make lookup fall back to it.
  CPaintManagerUI::SetResourcePath(u"");
  EXPECT_FALSE(LoadSkinFile(u"xml/extra.xml").has_value());
}

// A window whose layout cannot come from the archive ends the process with exit code 1,
// even with the layout lying in the working directory.
TEST_F(ResourcesTest, AMissingArchiveEndsInExitCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process. If Open returned, exit(0) would end the child with the
  // wrong code and fail the test, so the exit with 1 has to come from the failed layout load.
  EXPECT_EXIT(
      {
        FolderWithSkinFiles folder;
        CPaintManagerUI::SetResourceType(UILIB_ZIPRESOURCE);
        CPaintManagerUI::SetResourcePath(folder.SkinPath());
        TestWindow w(u"xml\\main.xml");
        w.Open();
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "Failed to load the layout");
  CPaintManagerUI::SetResourceType(UILIB_FILE);
}

}  // namespace
}  // namespace tktest

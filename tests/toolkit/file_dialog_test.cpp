// Open and save dialogs answered through Qt's own event path, with filters, default
// extension, initial folder, flags and the caller's buffer size.
#include "toolkit/file_dialog.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/wstr.h"
#include "test_window.h"
#include "tests/support/pump.h"

namespace tktest {
namespace {

using driver::UiDriver;
namespace fs = std::filesystem;

constexpr char16_t kSceneFilter[] = u"场景配置文件(*.spf)\0*.spf\0所有文件(*.*)\0*.*\0";
constexpr DWORD kFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiDriver::Init();
    char tmpl[] = "/tmp/filedlg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    wdir = wstr::Utf8ToWide(dir);
    owner = std::make_unique<TestWindow>(Layout(u"<Control/>"));
    owner->Open();
  }
  void TearDown() override {
    SetFileDialogHook(nullptr);
    owner->DestroyWindow();
    UiDriver::Pump();
    fs::remove_all(dir);
  }
  OPENFILENAMEW Ofn(const char16_t* filter, const char16_t* defExt) {
    OPENFILENAMEW ofn;
    ofn.hwndOwner = owner->GetHWND();
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = 260;
    ofn.lpstrInitialDir = wdir.c_str();
    ofn.lpstrDefExt = defExt;
    ofn.Flags = kFlags;
    path[0] = 0;
    return ofn;
  }
  std::string dir;
  std::u16string wdir;
  char16_t path[260];
  std::unique_ptr<TestWindow> owner;
};

TEST(FileFilter, PairsOfDisplayTextAndPattern) {
  auto pairs = ParseFileFilter(kSceneFilter);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, u"场景配置文件(*.spf)");
  EXPECT_EQ(pairs[0].second, u"*.spf");
  EXPECT_EQ(pairs[1].second, u"*.*");
  EXPECT_EQ(ParseFileFilter(u"a\0*.a;*.b\0dangling\0").size(), 1u);
  EXPECT_TRUE(ParseFileFilter(nullptr).empty());
  EXPECT_TRUE(ParseFileFilter(u"").empty());
}

TEST_F(FileDialogTest, SavingANameWithoutExtensionGetsTheDefaultOne) {
  QStringList shownFilters;
  bool native = true;
  SetFileDialogHook([&](QFileDialog* d) {
    shownFilters = d->nameFilters();
    native = !d->testOption(QFileDialog::DontUseNativeDialog);
    EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(d->directory().absolutePath().toStdString(), fs::path(dir).string());
    TypeFileNameAndAccept(d, u"my scene");
  });
  OPENFILENAMEW ofn = Ofn(kSceneFilter, u"spf");
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::u16string(path), wdir + u"/my scene.spf");
  EXPECT_EQ(ofn.nFilterIndex, 1u);
  EXPECT_FALSE(native);
  ASSERT_EQ(shownFilters.size(), 2);
  EXPECT_TRUE(shownFilters[0].startsWith(QStringLiteral("场景配置文件(*.spf)")));
}

TEST_F(FileDialogTest, OpeningNeedsAnExistingFileAndHonoursTheFilterIndex) {
  std::ofstream(dir + "/scene.wpf") << "{}";
  SetFileDialogHook([&](QFileDialog* d) {
    EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(d->selectedNameFilter().startsWith(QStringLiteral("所有文件")));
    TypeFileNameAndAccept(d, u"scene.wpf");
  });
  OPENFILENAMEW ofn = Ofn(u"整机配置文件(*.wpf)\0*.wpf\0所有文件(*.*)\0*.*\0", nullptr);
  ofn.nFilterIndex = 2;
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(path), wdir + u"/scene.wpf");
  EXPECT_EQ(ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, CancellingOrATooSmallBufferGivesFalse) {
  SetFileDialogHook([](QFileDialog* d) { CancelFileDialog(d); });
  OPENFILENAMEW ofn = Ofn(kSceneFilter, u"spf");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(path[0], 0);

  SetFileDialogHook([](QFileDialog* d) { TypeFileNameAndAccept(d, u"a-rather-long-file-name"); });
  ofn = Ofn(kSceneFilter, u"spf");
  ofn.nMaxFile = 12;
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);

  ofn.lpstrFile = nullptr;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), CDERR_INITIALIZATION);
}

TEST_F(FileDialogTest, TheFirmwareChooserFiltersByTheTwoFileNames) {
  std::ofstream(dir + "/ZIVRA_QN2751_MCU_UPG.bin") << "x";
  std::ofstream(dir + "/other.bin") << "x";
  QStringList visible;
  SetFileDialogHook([&](QFileDialog* d) {
    EXPECT_EQ(d->nameFilters().size(), 1);
    TypeFileNameAndAccept(d, u"ZIVRA_QN2751_MCU_UPG.bin");
  });
  OPENFILENAMEW ofn = Ofn(u"ZIVRA_QN2751_MCU_UPG.bin,ZIVRA_QN2751_FLASH_UPG.bin\0"
                          u"ZIVRA_QN2751_MCU_UPG.bin;ZIVRA_QN2751_FLASH_UPG.bin\0",
                          nullptr);
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(path), wdir + u"/ZIVRA_QN2751_MCU_UPG.bin");
}

TEST_F(FileDialogTest, TheDriversAnswerServesTheCommonDialogCallsToo) {
  FileDialogOptions seen;
  UiDriver::OnNextFileDialog([&](const FileDialogOptions& o) -> std::optional<CDuiString> {
    seen = o;
    return wdir + u"/answered.wpf";
  });
  OPENFILENAMEW ofn = Ofn(u"整机配置文件(*.wpf)\0*.wpf\0所有文件(*.*)\0*.*\0", u"wpf");
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::u16string(path), wdir + u"/answered.wpf");
  EXPECT_TRUE(seen.save);
  EXPECT_EQ(seen.owner, owner->GetHWND());
  EXPECT_EQ(seen.defaultExt, u"wpf");
  EXPECT_EQ(seen.initialDir, wdir);
  EXPECT_FALSE(seen.confirmOverwrite);
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[0].second, u"*.wpf");
  UiDriver::OnNextFileDialog([](const FileDialogOptions&) { return std::optional<CDuiString>(); });
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
}

TEST_F(FileDialogTest, AWorkerThreadsDialogRunsOnTheUiThread) {
  std::atomic<bool> done{false}, onUi{false};
  BOOL ok = FALSE;
  SetFileDialogHook([&](QFileDialog* d) {
    onUi = IsUiThread();
    TypeFileNameAndAccept(d, u"from-worker");
  });
  OPENFILENAMEW ofn = Ofn(kSceneFilter, u"spf");
  std::thread worker([&] {
    ok = GetSaveFileNameW(&ofn);
    done = true;
  });
  testsupport::PumpUntil([&] { return done.load(); }, "the worker's file dialog to end");
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(onUi);
  EXPECT_EQ(std::u16string(path), wdir + u"/from-worker.spf");
}

}  // namespace
}  // namespace tktest

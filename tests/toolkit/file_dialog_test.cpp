// Open and save dialogs answered through Qt's own event path, with filters, default
// extension, initial folder, flags and the caller's buffer size.
#include "toolkit/file_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolTip>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/wstr.h"
#include "toolkit/host_widget.h"
#include "toolkit/resources.h"
#include "test_window.h"
#include "tests/support/pump.h"

namespace tktest {
namespace {

using driver::UiDriver;
namespace fs = std::filesystem;

// Runs GetOpenFileNameW and GetSaveFileNameW end to end: a test installs a hook that receives the
// QFileDialog, reads what it shows and answers it, and the call then reports its result through
// the OPENFILENAMEW that the fixture filled. The hook has to be in place before the call, because
// the call comes back only after the dialog has been answered. The fixture holds what the calls
// share: a temporary folder, an owner window and the path buffer. One test answers through the
// driver instead of a hook, and another calls from a worker thread while the UI thread pumps.
constexpr char16_t kSceneFilter[] = u"场景配置文件(*.spf)\0*.spf\0所有文件(*.*)\0*.*\0";
// Holds no OFN_OVERWRITEPROMPT, which is why the options seen by the driver's answer are expected
// to have confirmOverwrite false.
constexpr DWORD kFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;

class FileDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiDriver::Init();
    // mkdtemp writes the final name over the six X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/filedlg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    wdir = wstr::Utf8ToWide(dir);
    owner = std::make_unique<TestWindow>(Layout(u"<Control/>"));
    owner->Open();
  }
  void TearDown() override {
    // Hooks capture locals of the test body by reference, and those are gone by now, so the hook
    // is dropped before anything else runs.
    SetFileDialogHook(nullptr);
    owner->DestroyWindow();
    UiDriver::Pump();
    fs::remove_all(dir);
  }
  // Fills the structure with pointers into the fixture and to the caller's strings and copies none
  // of them, so filter and defExt must outlive the dialog call; the tests pass literals. Calling
  // it again also empties the path buffer, so no earlier answer is left in it.
  OPENFILENAMEW Ofn(const char16_t* filter, const char16_t* defExt) {
    OPENFILENAMEW ofn;
    ofn.hwndOwner = owner->GetHWND();
    ofn.lpstrFilter = filter;
    // The index counts from 1: 1 is the first display and pattern pair, and 2 is the one
    // ParseFileFilter returns as pairs[1].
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
  // Its length has to stay at least the nMaxFile given in Ofn().
  char16_t path[260];
  std::unique_ptr<TestWindow> owner;
};

TEST(FileFilter, PairsOfDisplayTextAndPattern) {
  auto pairs = ParseFileFilter(kSceneFilter);
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[0].first, u"场景配置文件(*.spf)");
  EXPECT_EQ(pairs[0].second, u"*.spf");
  EXPECT_EQ(pairs[1].second, u"*.*");
  // Splits into "a", "*.a;*.b" and "dangling": the first two make one pair, the semicolon does not
  // divide the pattern, and the last text has no pattern and is dropped.
  EXPECT_EQ(ParseFileFilter(u"a\0*.a;*.b\0dangling\0").size(), 1u);
  EXPECT_TRUE(ParseFileFilter(nullptr).empty());
  EXPECT_TRUE(ParseFileFilter(u"").empty());
}

TEST_F(FileDialogTest, SavingANameWithoutExtensionGetsTheDefaultOne) {
  QStringList shownFilters;
  // Starts true so that the check below fails if the hook never ran.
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
  // The temporary stream closes at the end of this statement, so the file is on disk before the
  // dialog looks for it.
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

// The chooser wears the skin's dark colours and speaks the program's language: its labels
// and buttons come from the language table through the text resolver, its filters stay as
// the caller gave them, and its picture is dark with light text.
TEST_F(FileDialogTest, TheChooserTakesTheSkinsColoursAndTheProgramsLanguage) {
  // An id without an entry here comes back unchanged. The resolver sits in the shared resource
  // manager, so it must be removed again before later tests run.
  CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
    if (id == u"${qt:Look in:}") return CDuiString(u"查找范围：");
    if (id == u"${qt:Files of type:}") return CDuiString(u"文件类型：");
    if (id == u"${qt:&Open}") return CDuiString(u"打开(&O)");
    if (id == u"${qt:Open}") return CDuiString(u"打开");
    if (id == u"${qt:Cancel}") return CDuiString(u"取消");
    return CDuiString(id);
  });
  QString lookIn, types, accept, reject;
  QStringList filters;
  QColor window, base, text;
  QImage shot;
  SetFileDialogHook([&](QFileDialog* d) {
    if (auto* l = d->findChild<QLabel*>(QStringLiteral("lookInLabel"))) lookIn = l->text();
    if (auto* l = d->findChild<QLabel*>(QStringLiteral("fileTypeLabel"))) types = l->text();
    if (auto* box = d->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
      if (QPushButton* b = box->button(QDialogButtonBox::Open)) accept = b->text();
      if (QPushButton* b = box->button(QDialogButtonBox::Cancel)) reject = b->text();
    }
    filters = d->nameFilters();
    window = d->palette().color(QPalette::Window);
    base = d->palette().color(QPalette::Base);
    text = d->palette().color(QPalette::WindowText);
    // The picture has to be taken inside the hook, while the dialog is still there to be painted.
    shot = d->grab().toImage();
    CancelFileDialog(d);
  });
  OPENFILENAMEW ofn = Ofn(kSceneFilter, u"spf");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  // Removed ahead of the checks, because a failing ASSERT below returns from the test at once and
  // would leave the resolver installed.
  CResourceManager::GetInstance()->SetTextResolver(nullptr);
  EXPECT_EQ(lookIn, QStringLiteral("查找范围："));
  EXPECT_EQ(types, QStringLiteral("文件类型："));
  // Qt names the button with or without its mnemonic, as the platform's theme has it.
  EXPECT_TRUE(accept == QStringLiteral("打开(&O)") || accept == QStringLiteral("打开")) << accept.toStdString();
  EXPECT_EQ(reject, QStringLiteral("取消"));
  ASSERT_EQ(filters.size(), 2);
  EXPECT_TRUE(filters[0].startsWith(QStringLiteral("场景配置文件(*.spf)")));
  EXPECT_EQ(window, QColor(0x1B, 0x1E, 0x24));
  EXPECT_EQ(base, QColor(0x15, 0x18, 0x1D));
  EXPECT_EQ(text, QColor(0xE4, 0xE7, 0xEB));
  // The picture: a dark window (its corner) with light text somewhere on it.
  ASSERT_FALSE(shot.isNull());
  // The window colour #1B1E24 has a qGray of 29, well under 60, while the text colour #E4E7EB has
  // 230, well over the 180 used for counting light pixels.
  EXPECT_LT(qGray(shot.pixel(2, 2)), 60);
  int light = 0;
  // Samples every second pixel in both directions; thin, smoothed glyphs still give more than 20
  // light samples.
  for (int y = 0; y < shot.height(); y += 2)
    for (int x = 0; x < shot.width(); x += 2) light += qGray(shot.pixel(x, y)) > 180;
  EXPECT_GT(light, 20);
}

// Tooltips take the skin's panel and text colours instead of Qt's light yellow.
TEST(StockTheme, TooltipsTakeTheSkinsColours) {
  UiDriver::Init();
  TestWindow w(Layout(u"<Control/>"));
  w.Open();
  UiDriver::Pump();
  // The tip's event over the window, as the pointer resting there raises it.
  auto* host = static_cast<QWidget*>(w.GetHost());
  QHelpEvent e(QEvent::ToolTip, QPoint(5, 5), host->mapToGlobal(QPoint(5, 5)));
  // sendEvent delivers at once, so the palettes can be read straight afterwards.
  QCoreApplication::sendEvent(host, &e);
  for (const QPalette& p : {QToolTip::palette(), QApplication::palette("QTipLabel")}) {
    EXPECT_EQ(p.color(QPalette::ToolTipBase), QColor(0x25, 0x2A, 0x33));
    EXPECT_EQ(p.color(QPalette::ToolTipText), QColor(0xE4, 0xE7, 0xEB));
  }
  w.DestroyWindow();
  UiDriver::Pump();
}

TEST_F(FileDialogTest, CancellingOrATooSmallBufferGivesFalse) {
  SetFileDialogHook([](QFileDialog* d) { CancelFileDialog(d); });
  OPENFILENAMEW ofn = Ofn(kSceneFilter, u"spf");
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  // A zero error code tells a cancelled dialog from a failed one, as both return FALSE.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(path[0], 0);

  SetFileDialogHook([](QFileDialog* d) { TypeFileNameAndAccept(d, u"a-rather-long-file-name"); });
  ofn = Ofn(kSceneFilter, u"spf");
  // The temporary folder's path alone has 19 characters, so no file name in it can fit into 12.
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
  // One pair only: commas part the names in the display text, semicolons in the pattern, so a
  // single filter covers both files.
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
  // An empty optional stands for a cancelled dialog, so the call returns FALSE.
  UiDriver::OnNextFileDialog([](const FileDialogOptions&) { return std::optional<CDuiString>(); });
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
}

TEST_F(FileDialogTest, AWorkerThreadsDialogRunsOnTheUiThread) {
  std::atomic<bool> done{false}, onUi{false};
  // Needs no atomic, unlike the two flags above: the worker writes it and this thread reads it
  // only after join().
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
  // The UI thread must keep pumping here, since the dialog runs on it while the worker waits
  // inside the call; joining first would leave each waiting for the other.
  testsupport::PumpUntil([&] { return done.load(); }, "the worker's file dialog to end");
  worker.join();
  EXPECT_TRUE(ok);
  EXPECT_TRUE(onUi);
  EXPECT_EQ(std::u16string(path), wdir + u"/from-worker.spf");
}

}  // namespace
}  // namespace tktest

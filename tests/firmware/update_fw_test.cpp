// The manual update window as the user meets it: the chooser opened by the empty path
// edit (once, never in a loop), the transfer with its percentages, the success and the
// failures, the close during a transfer and the equaliser manager's close afterwards.
#include <unistd.h>

#include "firmware/update_fw_wnd.h"
#include "platform/appmsg.h"
#include "toolkit/label.h"
#include "tests/firmware/ui_fixture.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;
using fwtest::Lang;
using testsupport::PumpUntil;

namespace {

class ManualUpdate : public fwtest::UpdateWindows {};

TEST_F(ManualUpdate, FocusingTheEmptyEditOpensTheChooserOnce) {
  const auto image = tmp_.Write("ZIVRA_QN2751_FLASH_UPG.bin", fwimage::TestImage(14 + 100, 2, 19, 1));
  int opened = 0;
  FileDialogOptions seen;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    // Cancelled first: the focus coming back to the still empty edit opens nothing more.
    UiDriver::OnNextFileDialog([&](const FileDialogOptions& o) -> std::optional<CDuiString> {
      ++opened;
      seen = o;
      return std::nullopt;
    });
    uitest::Click(w, u"file_path_edt");
    for (int i = 0; i < 20; ++i) UiDriver::Pump();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(uitest::Text(w, u"file_path_edt"), u"");
    // The button opens it whenever it is pressed.
    UiDriver::OnNextFileDialog([&](const FileDialogOptions&) -> std::optional<CDuiString> {
      ++opened;
      return CDuiString(image);
    });
    uitest::Click(w, u"file_btn");
    for (int i = 0; i < 20; ++i) UiDriver::Pump();
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(uitest::Text(w, u"file_path_edt"), image);
    // With a path shown, focusing the edit again opens nothing.
    uitest::Manager(w)->SetFocus(nullptr);
    uitest::Click(w, u"file_path_edt");
    for (int i = 0; i < 20; ++i) UiDriver::Pump();
    EXPECT_EQ(opened, 2);
    uitest::Click(w, u"cancel_btn");
  });
  EXPECT_EQ(ShowUpdateFwWnd(nullptr, ch_.get(), u""), 0);
  ASSERT_EQ(seen.filters.size(), 1u);
  EXPECT_EQ(seen.filters[0].first, fw::kChooserFilterName);
  EXPECT_EQ(seen.filters[0].second, fw::kChooserFilterPattern);
  EXPECT_EQ(seen.filterIndex, 1);
  EXPECT_TRUE(seen.mustExist);
  EXPECT_FALSE(seen.save);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_TRUE(seen.initialDir.empty() || seen.initialDir == wstr::Utf8ToWide(cwd));
}

TEST_F(ManualUpdate, ADspFlashImageFromZeroToDoneThenClosedByTheReconnect) {
  const auto file = fwimage::TestImage(14 + 1000, 2, 19, 5);
  const auto image = tmp_.Write("ZIVRA_QN2751_FLASH_UPG.bin", file);
  // USB frames slow the blocks down enough to watch the percentages go by.
  sim::SetFrameMicros(1000);
  std::vector<std::u16string> tips;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    EXPECT_EQ(fw::UpdateFwWndInstance(), dynamic_cast<CUpdateFwWnd*>(w));
    UiDriver::OnNextFileDialog([&](const FileDialogOptions&) { return std::optional<CDuiString>(image); });
    uitest::Click(w, u"file_btn");
    uitest::Click(w, u"update_btn");
    EXPECT_EQ(uitest::Text(w, u"update_tips"), Lang(u"${loading_fw}"));
    for (const char16_t* name : {u"closebtn", u"cancel_btn", u"file_btn", u"update_btn", u"file_path_edt"})
      EXPECT_FALSE(uitest::Find(w, name)->IsEnabled()) << wstr::WideToUtf8(name);
    EXPECT_TRUE(PumpUntil([&] {
      const std::u16string t = uitest::Text(w, u"update_tips");
      if (tips.empty() || tips.back() != t) tips.push_back(t);
      return t == Lang(u"${update_ok}");
    }));
    for (const char16_t* name : {u"closebtn", u"cancel_btn", u"file_btn", u"update_btn", u"file_path_edt"})
      EXPECT_TRUE(uitest::Find(w, name)->IsEnabled()) << wstr::WideToUtf8(name);
    EXPECT_EQ(static_cast<CProgressUI*>(uitest::Find(w, u"progress"))->GetValue(), 100);
    // Done: the update and cancel buttons make way for one highlighted button that holds
    // the focus; choosing another file brings them back.
    EXPECT_FALSE(uitest::Visible(w, u"update_btn"));
    EXPECT_FALSE(uitest::Visible(w, u"cancel_btn"));
    EXPECT_TRUE(uitest::Visible(w, u"finish_btn"));
    EXPECT_EQ(uitest::Text(w, u"finish_btn"), u"OK");
    EXPECT_EQ(uitest::Manager(w)->GetFocus(), uitest::Find(w, u"finish_btn"));
    UiDriver::OnNextFileDialog([&](const FileDialogOptions&) { return std::optional<CDuiString>(image); });
    uitest::Click(w, u"file_btn");
    EXPECT_TRUE(uitest::Visible(w, u"update_btn"));
    EXPECT_TRUE(uitest::Visible(w, u"cancel_btn"));
    EXPECT_FALSE(uitest::Visible(w, u"finish_btn"));
    // The device restarts with its new firmware; the connect path closes the dialog.
    Connect();
    EXPECT_TRUE(fw::CloseUpdateFwWnd(1));
  });
  EXPECT_EQ(ShowUpdateFwWnd(nullptr, ch_.get(), u""), 1);
  EXPECT_EQ(fw::UpdateFwWndInstance(), nullptr);
  EXPECT_FALSE(fw::CloseUpdateFwWnd(1));
  // "Loading", rising percentages, then the success text.
  ASSERT_GE(tips.size(), 2u);
  EXPECT_EQ(tips.front(), Lang(u"${loading_fw}"));
  int previous = -1;
  for (std::size_t i = 1; i + 1 < tips.size(); ++i) {
    ASSERT_EQ(tips[i].back(), u'%') << wstr::WideToUtf8(tips[i]);
    const int percent = std::stoi(wstr::WideToUtf8(tips[i]));
    EXPECT_GT(percent, previous);
    previous = percent;
  }
  EXPECT_EQ(sim::Image(sim::ImageKind::kFlash).body, fwtest::BodyOf(file));
  // Chosen in the dialog, the file keeps its name.
  EXPECT_EQ(access(wstr::WideToUtf8(image).c_str(), F_OK), 0);
}

TEST_F(ManualUpdate, APathHandedToTheLauncherIsRenamedAfterASuccess) {
  // An earlier backup of the same name is kept: the image then keeps its name.
  for (const bool earlierBackup : {false, true}) {
    SCOPED_TRACE(earlierBackup ? "with an earlier backup" : "first backup");
    sim::SetBootMode(true);
    Connect();
    const std::string name = earlierBackup ? "b_ZIVRA_QN2751_MCU_UPG.bin" : "ZIVRA_QN2751_MCU_UPG.bin";
    const auto file = fwimage::TestImage(14 + 96, 1, 19, 5);
    const auto image = tmp_.Write(name, file);
    const fwimage::Bytes older = {'o', 'l', 'd'};
    if (earlierBackup) tmp_.Write(name + "_bak", older);
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      EXPECT_EQ(uitest::Text(w, u"file_path_edt"), image);
      uitest::Click(w, u"update_btn");
      EXPECT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips") == Lang(u"${update_ok}"); }));
      EXPECT_EQ(static_cast<CLabelUI*>(uitest::Find(w, u"update_tips"))->GetTextColor(), 0xFF19B3C7u);
      // The one button left closes the window as cancel does.
      EXPECT_TRUE(uitest::Visible(w, u"finish_btn"));
      uitest::Click(w, uitest::Visible(w, u"finish_btn") ? u"finish_btn" : u"closebtn");
    });
    EXPECT_EQ(ShowUpdateFwWnd(nullptr, ch_.get(), image.c_str()), 0);
    EXPECT_EQ(access(tmp_.Path(name).c_str(), F_OK) == 0, earlierBackup);
    EXPECT_EQ(fwtest::ReadFile(tmp_.Path(name + "_bak")), earlierBackup ? older : file);
    ASSERT_TRUE(PumpUntil([] { return sim::IsPresent(); }));
  }
}

TEST_F(ManualUpdate, WithoutADeviceTheUpdateButtonDoesNothing) {
  ch_->CloseHIDDevice(false);
  const auto image = tmp_.Write("ZIVRA_QN2751_FLASH_UPG.bin", fwimage::TestImage(100, 2, 19, 1));
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    uitest::Click(w, u"update_btn");
    for (int i = 0; i < 10; ++i) UiDriver::Pump();
    EXPECT_EQ(uitest::Text(w, u"update_tips"), u"");
    EXPECT_TRUE(uitest::Find(w, u"update_btn")->IsEnabled());
    uitest::Click(w, u"cancel_btn");
  });
  EXPECT_EQ(ShowUpdateFwWnd(nullptr, ch_.get(), image.c_str()), 0);
}

// A processor lost during the transfer is tried through the main window
// (MainWindowUpdate.*), where its link ends and the next arrival connects it again.
TEST_F(ManualUpdate, RefusedFilesKeepTheDeviceLinked) {
  const auto noKey = tmp_.Write("firmware.bin", fwimage::TestImage(100, 2, 19, 1));
  const struct {
    const char* what;
    std::u16string path;
  } cases[] = {
      {"a name without a key", noKey},
      {"no file chosen", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim::SetBootMode(true);
    ASSERT_TRUE(ch_->Hand_Connect());
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      uitest::Click(w, u"update_btn");
      EXPECT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips") == Lang(u"${load_fw_fail}"); }));
      // A failure reads in the warning red, not in the colour of progress and success.
      EXPECT_EQ(static_cast<CLabelUI*>(uitest::Find(w, u"update_tips"))->GetTextColor(), 0xFFE5484Du);
      EXPECT_TRUE(uitest::Find(w, u"update_btn")->IsEnabled());
      EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);
      EXPECT_TRUE(ch_->IsConnected());
      uitest::Click(w, u"cancel_btn");
    });
    EXPECT_EQ(ShowUpdateFwWnd(nullptr, ch_.get(), c.path.c_str()), 0);
  }
}

TEST_F(ManualUpdate, ClosingDuringTheTransferStopsItWithoutReportingDone) {
  sim::SetBootMode(true);
  Connect();
  fw::DefaultEngineSettings().silentReadsLimit = 1000000;
  fw::DefaultEngineSettings().readTimeoutMs = 20;
  sim::Fault f;
  f.kind = sim::FaultKind::kSilence;
  f.match = sim::FaultMatch::kUpgradeBlock;
  f.skip = 3;
  sim::AddFault(f);
  const auto image = tmp_.Write("ZIVRA_QN2751_FLASH_UPG.bin", fwimage::TestImage(14 + 500, 2, 19, 1));
  for (const bool byManager : {false, true}) {
    SCOPED_TRACE(byManager ? "closed by the connect path" : "closed by the program");
    sim::ClearFaults();
    sim::AddFault(f);
    std::u16string finalTips;
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      uitest::Click(w, u"update_btn");
      // The fourth block gets no answer: the transfer waits at 40 %.
      ASSERT_TRUE(PumpUntil([&] { return uitest::Text(w, u"update_tips") == u"40%"; }));
      if (byManager) {
        EXPECT_TRUE(fw::CloseUpdateFwWnd(1));
      } else {
        // The user's close is refused during a transfer; the program's own stops it.
        w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_TRUE(dynamic_cast<CUpdateFwWnd*>(w)->WorkerRunning());
        w->Close(0);
      }
      // The thread is still winding down: the window stays until it has.
      EXPECT_NE(CWindowWnd::FromHandle(w->GetHWND()), nullptr);
      finalTips = uitest::Text(w, u"update_tips");
    });
    EXPECT_EQ(ShowUpdateFwWnd(nullptr, ch_.get(), image.c_str()), byManager ? 1 : 0);
    EXPECT_NE(finalTips, Lang(u"${update_ok}"));
    EXPECT_EQ(ch_->sys_upg_status.load(), UPG_IDLE);
    EXPECT_FALSE(sim::Image(sim::ImageKind::kFlash).complete);
    // The file of a stopped transfer is never renamed.
    EXPECT_EQ(access(wstr::WideToUtf8(image).c_str(), F_OK), 0);
  }
}

}  // namespace

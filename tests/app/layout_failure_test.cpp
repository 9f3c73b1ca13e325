// A layout of the skin archive that cannot be loaded, at start-up or when its window
// opens later: the program says which one, closes through its main window's close path
// (the device told that the PC leaves and closed, the command worker ended) and ends with
// exit code 1, never by an abort. Each layout of the real archive is damaged in turn (its
// stored bytes changed, so the archive's check refuses it) and its window opened the way
// the user or the program opens it (the menus by their buttons, the dialogs of the menus
// by their items, the boxes the program opens itself through their functions).
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTimer>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/main_wnd_run.h"
#include "app/shell/log.h"
#include "app/shell/msg_wnd.h"
#include "app/shell/skin_setup.h"
#include "app/shell/about_wnd.h"
#include "dialogs/auto_cal_wnd.h"
#include "dialogs/ktv_wnd.h"
#include "dialogs/noise_threshold_wnd.h"
#include "firmware/update_fw_wnd.h"
#include "dialogs/mixer_wnd.h"
#include "dialogs/msg_checkbox_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "dialogs/poweroff_delay_wnd.h"
#include "dialogs/scene_wnd.h"
#include "firmware/force_update_wnd.h"
#include "platform/resources.h"
#include "platform/wstr.h"
#include "tests/app/main_wnd_support.h"
#include "toolkit/menu.h"
#include "toolkit/resources.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

const bool kScreens = mwtest::ConfigureScreens(mwtest::kOneScreen);

// The program's skin archive with the stored bytes of one entry changed.
std::vector<unsigned char> DamagedArchive(const std::string& entry) {
  const HMODULE module = static_cast<HMODULE>(CPaintManagerUI::GetResourceDll());
  HRSRC res = FindResourceW(module, u"IDR_ZIPRES", u"ZIPRES");
  if (!res) return {};
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, res)));
  std::vector<unsigned char> zip(data, data + SizeofResource(module, res));
  auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(zip[at] | zip[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  for (std::size_t at = 0; at + 30 < zip.size(); ++at) {
    if (std::memcmp(&zip[at], "PK\x03\x04", 4) != 0) continue;
    const std::size_t nameLen = u16(at + 26), extraLen = u16(at + 28), stored = u32(at + 18);
    if (std::string(reinterpret_cast<const char*>(&zip[at + 30]), nameLen) != entry) continue;
    const std::size_t begin = at + 30 + nameLen + extraLen;
    const std::size_t end = std::min({zip.size(), begin + (stored ? stored : 64), begin + 64});
    for (std::size_t i = begin + 12; i < end; ++i) zip[i] ^= 0x5A;
    return zip;
  }
  return {};
}

// One user action; it returns false when what it acts on is not there yet (it is tried
// again on the next tick).
struct Step {
  template <class F>
  Step(F f) {  // NOLINT: the cases are written as plain lambdas
    if constexpr (std::is_same_v<std::invoke_result_t<F, CMainWnd*>, bool>) {
      act = std::move(f);
    } else {
      act = [f](CMainWnd* w) {
        f(w);
        return true;
      };
    }
  }
  std::function<bool(CMainWnd*)> act;
};

// Clicks a control of the main window.
Step Click(const char16_t* name) {
  return [name](CMainWnd* w) {
    UiDriver::Click(uitest::Find(w, name));
    return true;
  };
}

// Opens a menu by its button and clicks one of its items at once. A menu closes when the
// focus leaves it, and on a loaded machine a focus change still on its way can close it
// before a later tick; a step that finds no menu opens it again.
Step PickItem(const char16_t* button, const char16_t* item) {
  return [button, item](CMainWnd* w) {
    if (CMenuWnd::OpenMenus().empty()) UiDriver::Click(uitest::Find(w, button));
    const std::vector<CMenuWnd*> open = CMenuWnd::OpenMenus();
    if (open.empty()) return false;
    CPaintManagerUI* pm = open.front()->GetPaintManager();
    pm->UpdateLayout();
    CControlUI* c = pm->FindControl(item);
    if (!c) return false;
    UiDriver::Click(c);
    return true;
  };
}

struct Case {
  const char* entry;   // the damaged layout in the archive
  const char* shown;   // the name the error names
  bool connects;       // the device is open when the layout fails
  std::vector<Step> open;  // once connected, one step a tick; none: the failure comes first
};

std::vector<Case> Cases() {
  auto parent = [](CMainWnd* w) { return w->GetHWND(); };
  return {
      {"xml/main.xml", "XML_MAIN", false, {}},
      {"xml/channel_settings.xml", "xml/channel_settings.xml", false, {}},
      {"xml/loading.xml", "XML_LOADING", true, {}},
      {"xml/option_menu.xml", "xml/option_menu.xml", true, {Click(u"btn_option")}},
      {"xml/advance_menu.xml", "xml/advance_menu.xml", true, {Click(u"btn_advance")}},
      {"xml/scene_menu.xml", "xml/scene_menu.xml", true, {Click(u"btn_scene")}},
      {"xml/output_menu.xml", "xml/output_menu.xml", true, {Click(u"ch_output_btn_2")}},
      {"xml/about.xml", "XML_ABOUT", true, {PickItem(u"btn_option", u"option_item_about")}},
      {"xml/update_fw.xml", "XML_UPDATE_FW", true,
       {PickItem(u"btn_option", u"option_item_firmware_upgrade")}},
      {"xml/noise_threshold.xml", "XML_NOISE_THRESHOLD", true,
       {PickItem(u"btn_advance", u"advance_item_noise_threshold")}},
      {"xml/auto_cal.xml", "XML_AUTO_CAL", true, {PickItem(u"btn_advance", u"advance_item_autocal")}},
      {"xml/scene_profile.xml", "XML_SENCE_PROFILE", true,
       {PickItem(u"btn_scene", u"scene_item_load_scene")}},
      {"xml/link_sel.xml", "XML_LINK_SEL", true, {Click(u"btn_link_output")}},
      // Windows the menus keep hidden, and the boxes the program opens itself.
      {"xml/msg.xml", "XML_MSG", true, {[parent](CMainWnd* w) { ShowMsgWnd(parent(w), u"${tips}", u"${tips}"); }}},
      {"xml/msg_name.xml", "XML_MSG_NAME", true,
       {[parent](CMainWnd* w) {
         char16_t n[eqmodel::kSceneNameUnits] = {};
         ShowNameMsgWnd(parent(w), n);
       }}},
      {"xml/checkbox_msg.xml", "XML_CHECKBOX_MSG", true,
       {[parent](CMainWnd* w) { ShowMsgCheckBoxWnd(parent(w), u"${tips}", u"${tips}", u"a", u"b"); }}},
      {"xml/mixer.xml", "XML_MIXER", true, {[parent](CMainWnd* w) { ShowMixerWnd(parent(w), 0, &w->Manager()); }}},
      {"xml/ktv.xml", "XML_KTV", true, {[parent](CMainWnd* w) { ShowKtvWnd(parent(w), &w->Manager()); }}},
      {"xml/poweroff_delay.xml", "XML_POWEROFF_DELAY", true,
       {[parent](CMainWnd* w) { ShowPowerOffDelayWnd(parent(w), &w->Manager()); }}},
      {"xml/force_update.xml", "XML_FORCE_UPDATE", true,
       {[parent](CMainWnd* w) { ShowForceUpdateWnd(parent(w), &w->Manager().cmdChannel, u"", u""); }}},
  };
}

class DamagedLayout : public mwtest::MainWindowTest, public ::testing::WithParamInterface<int> {};

// The program's run as its entry point makes it, with the damaged archive.
[[noreturn]] void RunProgram(const Case& c, const std::string& logPath) {
  static std::vector<unsigned char> zip;
  zip = DamagedArchive(c.entry);
  if (zip.empty()) std::exit(50);
  InitConsoleWindow(wstr::Utf8ToWide(logPath).c_str());
  CPaintManagerUI::SetResourceZip(zip.data(), static_cast<unsigned>(zip.size()),
                                  wstr::AnsiToWide(SkinArchivePassword()));
  CResourceManager::GetInstance()->LoadResource(u"xml\\res.xml");
  UiDriver::PassOverModalsOfClass(u"");
  // Nothing pumps events here: the steps run from the program's own message loop, as
  // the user's input would.
  static std::unique_ptr<QTimer> steps;  // lives to the exit
  RunMainWindow([&c](CMainWnd* w) {
    steps = std::make_unique<QTimer>();
    QTimer* timer = steps.get();
    timer->setInterval(2);
    auto next = std::make_shared<std::size_t>(0);
    auto acting = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, w, &c, next, acting] {
      // The user acts once the read-all has ended and its loading box has closed, one
      // action at a time (an action may run a loop of its own that this timer reaches).
      if (*acting || !mwtest::Connected(w) || UiDriver::FindWindow(u"LoadingWnd") || *next >= c.open.size())
        return;
      *acting = true;
      const bool done = c.open[*next].act(w);
      *acting = false;
      if (done && ++*next == c.open.size()) timer->stop();
    });
    timer->start();
  });
  CPaintManagerUI::Term();
  CloseLog();
  std::exit(CPaintManagerUI::LayoutFailed() ? 1 : 0);
}

TEST_P(DamagedLayout, EndsThroughTheCloseWithExitCodeOne) {
  ASSERT_TRUE(kScreens);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<Case> cases = Cases();
  const Case& c = cases[static_cast<std::size_t>(GetParam())];
  SCOPED_TRACE(c.entry);
  // The child runs the test again from its start: it finds the log path the parent chose.
  const char* given = std::getenv("ZIVRA_LAYOUT_TEST_LOG");
  const std::string logPath = given ? given : workDir_.string() + "/save.log";
  if (!given) ::setenv("ZIVRA_LAYOUT_TEST_LOG", logPath.c_str(), 1);
  EXPECT_EXIT(RunProgram(c, logPath), ::testing::ExitedWithCode(1),
              std::string("Failed to load the layout: ") + c.shown);
  ::unsetenv("ZIVRA_LAYOUT_TEST_LOG");
  const std::vector<std::u16string> lines = mwtest::LogLines(logPath);
  auto has = [&](const std::u16string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  if (c.connects) {
    EXPECT_TRUE(has(u"CloseHIDDevice!")) << "the device was closed";
  }
  EXPECT_TRUE(has(u"McuCmdThread end")) << "the command worker ended";
}

INSTANTIATE_TEST_SUITE_P(EachLayout, DamagedLayout, ::testing::Range(0, 20));

}  // namespace

// The pop-up menus opened from buttons of a window on the real skin: which items they
// enable, hide and tick, and that a click on each item reaches its action.
#include "app/popup_menus.h"

#include <gtest/gtest.h>

#include <QDir>

#include <map>
#include <memory>

#include "core/equalizer_manager.h"
#include "core/speaker_positions.h"
#include "platform/appmsg.h"
#include "platform/wstr.h"
#include "sim/sim_control.h"
#include "tests/app/ui_support.h"
#include "tests/support/render.h"

using namespace DuiLib;
using DuiLib::driver::UiDriver;

namespace {

// A window with the buttons that open the menus, handing menu clicks to the handler.
class MenuHost : public WindowImplBase {
 public:
  LPCTSTR GetWindowClassName() const override { return u"MenuHostWnd"; }
  // The inline skin supplies the buttons that the menus are anchored to; the tests find them by
  // these names.
  CDuiString GetSkinFile() override {
    return uR"(<Window size="900,300"><HorizontalLayout childpadding="8" inset="20,20,20,0">
      <Button name="btn_advance" width="90" height="30" text="advance"/>
      <Button name="btn_option" width="90" height="30" text="option"/>
      <Button name="btn_scene" width="90" height="30" text="scene"/>
      <Button name="ch_output_btn_0" userdata="0" width="90" height="30" text="out"/>
      <Button name="ch_output_btn_1" userdata="1" width="90" height="30" text="out"/>
      <Control/></HorizontalLayout></Window>)";
  }
  // Messages other than WM_MENU_CLICK stay unhandled. A click carries its MenuCmd in wParam but no
  // channel, so the channel comes from outputChannel, which must be set before the click arrives.
  // The record is not released here after OnMenuClick has had it.
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM, BOOL& bHandled) override {
    bHandled = FALSE;
    if (uMsg == WM_MENU_CLICK) {
      popup_menus::OnMenuClick(reinterpret_cast<MenuCmd*>(wParam), outputChannel, actions);
      bHandled = TRUE;
    }
    return 0;
  }
  CPaintManagerUI* PM() { return &m_pm; }
  popup_menus::MenuActions actions;
  int outputChannel = 0;
};

// Holds a host window, an EqualizerManager on the simulator and at most one top-level menu.
// Actions only append a line to done_, so a test can compare what a click reached without opening
// a dialog.
class Menus : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    sim::Options o;
    o.frame_us = 0;
    sim::Reset(o);
    manager_ = std::make_unique<EqualizerManager>();
    host_ = std::make_unique<MenuHost>();
    // Width and height are passed as 0; the size stands in the skin's Window element.
    host_->Create(nullptr, u"menuhost", WS_POPUP | WS_VISIBLE, 0, 100, 50, 0, 0);
    // Gives the buttons their positions before a menu is placed under one of them.
    host_->PM()->UpdateLayout();
    // Every action records its name.
    auto rec = [this](const char* what) { return [this, what] { done_.push_back(what); }; };
    auto& a = host_->actions;
    // Records channel and item together, for example "output 1 output_item_empty", so a click sent
    // to the wrong channel shows up.
    a.setOutputValue = [this](int ch, const std::u16string& item) {
      done_.push_back("output " + std::to_string(ch) + " " + wstr::WideToUtf8(item));
    };
    a.firmwareUpgrade = rec("firmware");
    a.resetDefault = rec("reset");
    a.about = rec("about");
    a.toggleLanguage = rec("language");
    a.loadScene = rec("load scene");
    a.saveScene = rec("save scene");
    a.deleteScene = rec("delete scene");
    a.loadFile = rec("load file");
    a.saveFile = rec("save file");
    a.loadWhole = rec("load whole");
    a.saveWhole = rec("save whole");
    // The one action with a result. It reads autoCalResult_ when called, so a test can change the
    // value between clicks.
    a.autoCal = [this] {
      done_.push_back("autocal");
      return autoCalResult_;
    };
    a.reconnect = rec("reconnect");
    a.mixer = rec("mixer");
    a.noiseThreshold = rec("noise");
  }
  void TearDown() override {
    // The menus go first, then the host window they were opened from, and the manager last.
    // Pumping after each step handles messages still queued while the objects behind them exist. A
    // test that opened no menu leaves menu_ null, which delete accepts.
    CMenuWnd::DestroyMenu();
    delete menu_;
    menu_ = nullptr;
    UiDriver::Pump();
    host_->DestroyWindow();
    UiDriver::Pump();
    if (manager_->cmdChannel.IsConnected()) manager_->cmdChannel.CloseHIDDevice(false);
    manager_.reset();
  }

  using Opener = void (*)(EqualizerManager*, HWND, CControlUI*, CMenuWnd**, CPaintManagerUI*);
  CMenuWnd* Open(Opener open, const char16_t* button) {
    // The opener writes the new window through &menu_, which is also what TearDown deletes. A
    // later Open replaces that pointer, so use the latest result.
    open(manager_.get(), host_->GetHWND(), host_->PM()->FindControl(button), &menu_, host_->PM());
    if (menu_) menu_->GetPaintManager()->UpdateLayout();
    return menu_;
  }
  CMenuWnd* OpenOutput(int channel) {
    // The host needs the channel for the click that comes later, and ShowOutputMenu needs it now
    // to set up the items. The anchor is the first output button for any channel, so only these
    // two values tell the channels apart.
    host_->outputChannel = channel;
    popup_menus::ShowOutputMenu(manager_.get(), host_->GetHWND(), host_->PM()->FindControl(u"ch_output_btn_0"),
                                &menu_, host_->PM(), channel);
    if (menu_) menu_->GetPaintManager()->UpdateLayout();
    return menu_;
  }
  // The item as shown in the open menu window (not the model tree).
  static CControlUI* Shown(CMenuWnd* m, const char16_t* name) {
    m->GetPaintManager()->UpdateLayout();
    return m->GetPaintManager()->FindControl(name);
  }
  // Clicks the item in the open menu and delivers the click.
  std::vector<std::string> ClickItem(CMenuWnd* m, const char16_t* name) {
    // Cleared first, so the result holds just what this click caused. A disabled item yields an
    // empty list.
    done_.clear();
    CControlUI* item = Shown(m, name);
    // A non-fatal check, since ASSERT_ macros need a function returning void; the null test below
    // then prevents the click.
    EXPECT_NE(item, nullptr) << wstr::WideToUtf8(name);
    if (item) UiDriver::Click(item);
    UiDriver::Pump();
    return done_;
  }
  void Connect() {
    manager_->cmdChannel.OpenHIDDevice();
    // A failure here leaves only Connect, not the test that called it.
    ASSERT_TRUE(manager_->cmdChannel.IsConnected());
  }

  std::unique_ptr<EqualizerManager> manager_;
  std::unique_ptr<MenuHost> host_;
  CMenuWnd* menu_ = nullptr;
  std::vector<std::string> done_;
  int autoCalResult_ = 0;
};

using Actions = std::vector<std::string>;

TEST_F(Menus, OpenBelowTheirButtonAndReplaceTheMenuBefore) {
  CMenuWnd* first = Open(popup_menus::ShowOptionMenu, u"btn_option");
  ASSERT_NE(first, nullptr);
  const RECT button = host_->PM()->FindControl(u"btn_option")->GetPos();
  const RECT host = host_->GetWindowRect();
  // Control positions are relative to the window, so the host's origin is added. Unscaled, the
  // option button starts at 20 + 90 + 8 = 118 and ends 50 down, which puts the menu at 218, 100
  // for a host at 100, 50.
  EXPECT_EQ(first->GetWindowRect().left, host.left + button.left);
  EXPECT_EQ(first->GetWindowRect().top, host.top + button.bottom);
  EXPECT_TRUE(CMenuWnd::GetMenuItemInfo(u"菜单"));
  CMenuWnd* second = Open(popup_menus::ShowSceneMenu, u"btn_scene");
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(menu_, second);
  // Opening the second menu must close the first, not stack on top of it.
  EXPECT_EQ(CMenuWnd::OpenMenus().size(), 1u);
}

TEST_F(Menus, TheAdvanceMenuHidesThreeItemsAndReachesItsDialogs) {
  // The second round connects the device and expects the same results: these items do not depend
  // on it.
  for (bool connected : {false, true}) {
    if (connected) Connect();
    CMenuWnd* m = Open(popup_menus::ShowAdvanceMenu, u"btn_advance");
    // An item counts as hidden whether it is missing from the shown menu or present but invisible.
    for (const char16_t* hidden : {u"advance_item_mixer", u"advance_item_poweroff_delay", u"advance_item_ktv"})
      EXPECT_FALSE(Shown(m, hidden) && Shown(m, hidden)->IsVisible()) << wstr::WideToUtf8(hidden);
    EXPECT_TRUE(Shown(m, u"advance_item_autocal")->IsEnabled());
    EXPECT_EQ(ClickItem(m, u"advance_item_noise_threshold"), (Actions{"noise"}));
  }
  // The room correction reconnects only when it says the device may have changed.
  for (int result : {0, 1}) {
    autoCalResult_ = result;
    CMenuWnd* m = Open(popup_menus::ShowAdvanceMenu, u"btn_advance");
    EXPECT_EQ(ClickItem(m, u"advance_item_autocal"),
              result ? (Actions{"autocal", "reconnect"}) : (Actions{"autocal"}));
  }
  // The mixer's item is hidden, but its name still reaches the mixer.
  auto* cmd = static_cast<MenuCmd*>(CPaintManagerUI::AllocRecord(sizeof(MenuCmd)));
  *cmd = MenuCmd{};
  wstr::Copy(cmd->szName, 256, u"advance_item_mixer");
  done_.clear();
  // Calls the handler directly, because a hidden item cannot be clicked. The item's name alone
  // selects the action.
  popup_menus::OnMenuClick(cmd, 0, host_->actions);
  EXPECT_EQ(done_, (Actions{"mixer"}));
}

// The first pass has to run before Connect, as the test never disconnects again. In the second
// pass every item is enabled and reaches its action.
TEST_F(Menus, OptionAndSceneItemsNeedTheDeviceWhereTheyUseIt) {
  struct Case {
    Opener open;
    const char16_t* button;
    const char16_t* item;
    bool offline;  // enabled without a device
    const char* action;
  } cases[] = {
      {popup_menus::ShowOptionMenu, u"btn_option", u"option_item_firmware_upgrade", true, "firmware"},
      {popup_menus::ShowOptionMenu, u"btn_option", u"option_item_reset_default", false, "reset"},
      {popup_menus::ShowOptionMenu, u"btn_option", u"option_item_about", true, "about"},
      {popup_menus::ShowOptionMenu, u"btn_option", u"option_item_language", true, "language"},
      {popup_menus::ShowSceneMenu, u"btn_scene", u"scene_item_load_scene", false, "load scene"},
      {popup_menus::ShowSceneMenu, u"btn_scene", u"scene_item_saveas_scene", false, "save scene"},
      {popup_menus::ShowSceneMenu, u"btn_scene", u"scene_item_delete_scene", false, "delete scene"},
      {popup_menus::ShowSceneMenu, u"btn_scene", u"scene_item_load_file", true, "load file"},
      {popup_menus::ShowSceneMenu, u"btn_scene", u"scene_item_save_file", true, "save file"},
      {popup_menus::ShowSceneMenu, u"btn_scene", u"scene_item_load_whole", false, "load whole"},
      {popup_menus::ShowSceneMenu, u"btn_scene", u"scene_item_save_whole", false, "save whole"},
  };
  for (const Case& c : cases) {
    CMenuWnd* m = Open(c.open, c.button);
    EXPECT_EQ(Shown(m, c.item)->IsEnabled(), c.offline) << wstr::WideToUtf8(c.item);
    // A disabled item must also swallow the click: reset without a device records nothing, while
    // about records "about".
    EXPECT_EQ(ClickItem(m, c.item), c.offline ? Actions{c.action} : Actions{}) << wstr::WideToUtf8(c.item);
  }
  Connect();
  for (const Case& c : cases) {
    // The menu is opened anew so that its items reflect the connected device.
    CMenuWnd* m = Open(c.open, c.button);
    EXPECT_TRUE(Shown(m, c.item)->IsEnabled()) << wstr::WideToUtf8(c.item);
    EXPECT_EQ(ClickItem(m, c.item), Actions{c.action}) << wstr::WideToUtf8(c.item);
  }
}

TEST_F(Menus, TheOutputMenuTicksUsedPositionsAndDisablesConflicts) {
  // The code is looked up from the item's name, so the test does not depend on its numeric value.
  const SpeakerCode fullLeft = MenuItemToSpeakerCode(u"output_menu_front_left_all_freq");
  manager_->currentProfile.outputs[0] = fullLeft;
  manager_->currentProfile.outputs[1] = 0;
  // A tick means that some channel uses the position; disabled means that another channel blocks
  // it. With full-range front left on channel 0, channel 1 sees that leaf ticked but disabled, and
  // its high-frequency leaf disabled without a tick. Channel 0 is not blocked by its own choice,
  // so it may keep full range or switch to low.
  struct Case {
    int channel;
    const char16_t* leaf;
    bool ticked, enabled;
  } cases[] = {
      {1, u"output_menu_front_left_all_freq", true, false},
      {1, u"output_menu_front_left_high_freq", false, false},
      {1, u"output_menu_front_right_all_freq", false, true},
      {0, u"output_menu_front_left_all_freq", true, true},
      {0, u"output_menu_front_left_low_freq", false, true},
  };
  for (const Case& c : cases) {
    CMenuWnd* m = OpenOutput(c.channel);
    ASSERT_NE(m, nullptr);
    // Searches the menu's model, so leaves are found without opening their sub-menus.
    CMenuElementUI* leaf = m->FindMenuItem(c.leaf);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->GetIcon() == u"right.png", c.ticked) << c.channel << " " << wstr::WideToUtf8(c.leaf);
    EXPECT_EQ(leaf->IsEnabled(), c.enabled) << c.channel << " " << wstr::WideToUtf8(c.leaf);
    EXPECT_EQ(leaf->GetIconSize().cx, 18);
  }
  // A leaf clicked in its sub-menu sets the output of the menu's channel.
  CMenuWnd* m = OpenOutput(1);
  // Hovering opens a sub-menu, and each level is a window of its own. The next item therefore has
  // to be looked up in the menu that the hover just opened.
  UiDriver::Move(Shown(m, u"output_menu_front"), POINT{10, 10});
  CMenuWnd* front = m->GetSubMenu();
  ASSERT_NE(front, nullptr);
  UiDriver::Move(Shown(front, u"output_menu_front_right"), POINT{10, 10});
  ASSERT_NE(front->GetSubMenu(), nullptr);
  EXPECT_EQ(ClickItem(front->GetSubMenu(), u"output_menu_front_right_low_freq"),
            (Actions{"output 1 output_menu_front_right_low_freq"}));
  EXPECT_EQ(ClickItem(OpenOutput(1), u"output_item_empty"), (Actions{"output 1 output_item_empty"}));
}

TEST_F(Menus, AnOutputMenuOutsideTheSixChannelsOpensNothing) {
  // Valid channels are 0 to 5; these values lie just below, just above and far above that range.
  for (int channel : {-1, 6, 255}) {
    // OpenOutput returns menu_, so it must start null for the result to speak for this call alone.
    menu_ = nullptr;
    EXPECT_EQ(OpenOutput(channel), nullptr) << channel;
    EXPECT_TRUE(CMenuWnd::OpenMenus().empty());
  }
  // A click recorded for a channel outside them reaches nothing.
  auto* cmd = static_cast<MenuCmd*>(CPaintManagerUI::AllocRecord(sizeof(MenuCmd)));
  *cmd = MenuCmd{};
  wstr::Copy(cmd->szName, 256, u"output_menu_center_all_freq");
  done_.clear();
  // The item name is a valid one, so it is the channel 9 that stops the click.
  popup_menus::OnMenuClick(cmd, 9, host_->actions);
  EXPECT_TRUE(done_.empty());
}

TEST_F(Menus, PicturesInBothLanguages) {
  const QString dir = testsupport::RenderDir();
  // Gives the output menu a ticked leaf to show in its picture.
  manager_->currentProfile.outputs[0] = MenuItemToSpeakerCode(u"output_menu_front_left_all_freq");
  for (const char16_t* lang : {u"en", u"cn_zh"}) {
    LanguageTexts::Instance().SetLanguage(lang);
    for (int dpi : {96, 144}) {
      host_->PM()->SetDPI(dpi);
      struct Shot {
        const char* name;
        // Opening is deferred to the loop below: each menu replaces the one before, so opening all
        // four up front would leave only the last to render.
        std::function<CMenuWnd*()> open;
      } shots[] = {
          {"advance", [&] { return Open(popup_menus::ShowAdvanceMenu, u"btn_advance"); }},
          {"option", [&] { return Open(popup_menus::ShowOptionMenu, u"btn_option"); }},
          {"scene", [&] { return Open(popup_menus::ShowSceneMenu, u"btn_scene"); }},
          {"output", [&] {
             // Hovers down two levels from channel 1's menu and returns the third-level window,
             // the one holding the ticked leaf.
             CMenuWnd* m = OpenOutput(1);
             UiDriver::Move(Shown(m, u"output_menu_front"), POINT{10, 10});
             UiDriver::Move(Shown(m->GetSubMenu(), u"output_menu_front_left"), POINT{10, 10});
             return m->GetSubMenu()->GetSubMenu();
           }},
      };
      for (Shot& s : shots) {
        CMenuWnd* m = s.open();
        ASSERT_NE(m, nullptr);
        // The DPI goes into the name as a percentage: 144 * 100 / 96 = 150, giving for instance
        // menu_scene_en_150.png. Language and scale in the name keep the pictures from overwriting
        // each other.
        EXPECT_TRUE(UiDriver::RenderToPng(
            m, QStringLiteral("%1/menu_%2_%3_%4.png").arg(dir, s.name, QString::fromUtf16(lang)).arg(dpi * 100 / 96)
                   .toStdString()));
      }
    }
  }
  LanguageTexts::Instance().SetLanguage(u"en");
}

}  // namespace

/*
 * Opens the pop-up menus and carries out the clicks on their items. Each opener has OpenMenu
 * replace the menu in the caller's slot, then adjusts the items from the connection state or the
 * live profile, and resizes the menu last. A click comes back separately as a record, which
 * OnMenuClick turns into one call of a MenuActions entry; StandardMenuActions binds those entries
 * to the manager and the dialogs. The record does not say which output a menu was opened for, so
 * the caller has to keep that channel and pass it in with the click.
 */
#include "app/popup_menus.h"

#include "app/shell/about_wnd.h"
#include "app/shell/language_texts.h"
#include "app/shell/log.h"
#include "core/dsp_profile.h"
#include "core/equalizer_manager.h"
#include "core/speaker_positions.h"
#include "dialogs/auto_cal_wnd.h"
#include "dialogs/mixer_wnd.h"
#include "dialogs/noise_threshold_wnd.h"
#include "platform/wstr.h"

using namespace DuiLib;

namespace popup_menus {

namespace {

// Path to one leaf of the output menu. ShowOutputMenu looks up the group and the sub-group first
// and leaves the leaf alone when either is absent. The leaf's name is also what SetSubMenu
// converts to a speaker code.
struct Leaf {
  const char16_t* group;
  const char16_t* subGroup;  // null: the leaf stands in the group itself
  const char16_t* leaf;
};

// The output menu's 24 speaker positions, in the order they are set.
constexpr Leaf kLeaves[] = {
    {u"output_menu_front", u"output_menu_front_left", u"output_menu_front_left_high_freq"},
    {u"output_menu_front", u"output_menu_front_left", u"output_menu_front_left_mid_freq"},
    {u"output_menu_front", u"output_menu_front_left", u"output_menu_front_left_low_freq"},
    {u"output_menu_front", u"output_menu_front_left", u"output_menu_front_left_mid_high_freq"},
    {u"output_menu_front", u"output_menu_front_left", u"output_menu_front_left_mid_low_freq"},
    {u"output_menu_front", u"output_menu_front_left", u"output_menu_front_left_all_freq"},
    {u"output_menu_front", u"output_menu_front_right", u"output_menu_front_right_high_freq"},
    {u"output_menu_front", u"output_menu_front_right", u"output_menu_front_right_mid_freq"},
    {u"output_menu_front", u"output_menu_front_right", u"output_menu_front_right_low_freq"},
    {u"output_menu_front", u"output_menu_front_right", u"output_menu_front_right_mid_high_freq"},
    {u"output_menu_front", u"output_menu_front_right", u"output_menu_front_right_mid_low_freq"},
    {u"output_menu_front", u"output_menu_front_right", u"output_menu_front_right_all_freq"},
    {u"output_menu_rear", u"output_menu_rear_left", u"output_menu_rear_left_high_freq"},
    {u"output_menu_rear", u"output_menu_rear_left", u"output_menu_rear_left_low_freq"},
    {u"output_menu_rear", u"output_menu_rear_left", u"output_menu_rear_left_all_freq"},
    {u"output_menu_rear", u"output_menu_rear_right", u"output_menu_rear_right_high_freq"},
    {u"output_menu_rear", u"output_menu_rear_right", u"output_menu_rear_right_low_freq"},
    {u"output_menu_rear", u"output_menu_rear_right", u"output_menu_rear_right_all_freq"},
    {u"output_menu_center", nullptr, u"output_menu_center_high_freq"},
    {u"output_menu_center", nullptr, u"output_menu_center_low_freq"},
    {u"output_menu_center", nullptr, u"output_menu_center_all_freq"},
    {u"output_menu_subwoof", nullptr, u"output_menu_subwoof_left"},
    {u"output_menu_subwoof", nullptr, u"output_menu_subwoof_right"},
    {u"output_menu_subwoof", nullptr, u"output_menu_subwoof_low"},
};

// Steps 1 to 5 of every opener: the old menu goes, the new one opens below the sender.
CMenuWnd* OpenMenu(HWND mainWnd, CControlUI* sender, CMenuWnd** slot, CPaintManagerUI* pm, DuiStr file,
                   bool closeAllFirst) {
  if (closeAllFirst) CMenuWnd::DestroyMenu();
  // The slot is emptied before the new menu is made, so it does not keep a pointer to the deleted
  // one. A null slot means nothing is deleted and the new menu is known only through the return
  // value.
  if (slot && *slot) {
    delete *slot;
    *slot = nullptr;
  }
  auto* menu = new CMenuWnd();
  if (slot) *slot = menu;
  POINT pt{0, 0};
  // The sender's rectangle is added to the window's screen corner: a window at (100, 50) and a
  // sender with left 20 and bottom 60 put the menu at (120, 110). If no window belongs to the
  // handle, the corner counts as (0, 0).
  if (CWindowWnd* main = CWindowWnd::FromHandle(mainWnd)) {
    const RECT wr = main->GetWindowRect();
    pt = POINT{wr.left, wr.top};
  }
  if (sender) {
    const RECT pos = sender->GetPos();
    pt.x += pos.left;
    pt.y += pos.bottom;
  }
  menu->Init(nullptr, file, pt, pm, nullptr, eMenuAlignment_Left | eMenuAlignment_Top);
  CMenuWnd::SetMenuItemInfo(u"菜单", true);
  return menu;
}

// Null for a null menu as well as for a name the menu does not have, so the openers can go through
// their item names without checking the menu file.
CMenuElementUI* Item(CMenuWnd* menu, DuiStr name) { return menu ? menu->FindMenuItem(name) : nullptr; }

void SetItemEnabled(CMenuWnd* menu, DuiStr name, bool enabled) {
  if (CMenuElementUI* item = Item(menu, name)) item->SetEnabled(enabled);
}

// A null manager counts as not connected, so the option and scene menus can still open without
// one, with their device items disabled.
bool Connected(EqualizerManager* manager) { return manager && manager->cmdChannel.IsConnected(); }

// Runs at the end of each opener, after items have been hidden, ticked or disabled, so that the
// size is worked out from their final state.
void Resize(CMenuWnd* menu) {
  if (menu) menu->ResizeMenu();
}

}  // namespace

// The manager is not consulted: the same items are shown with or without a device.
void ShowAdvanceMenu(EqualizerManager*, HWND mainWnd, CControlUI* sender, CMenuWnd** menu, CPaintManagerUI* pm) {
  CMenuWnd* m = OpenMenu(mainWnd, sender, menu, pm, kAdvanceMenu, false);
  SetItemEnabled(m, u"advance_item_autocal", true);
  for (const char16_t* hidden : {u"advance_item_mixer", u"advance_item_poweroff_delay", u"advance_item_ktv"})
    if (CMenuElementUI* item = Item(m, hidden)) item->SetVisible(false);
  Resize(m);
}

void ShowOptionMenu(EqualizerManager* manager, HWND mainWnd, CControlUI* sender, CMenuWnd** menu,
                    CPaintManagerUI* pm) {
  CMenuWnd* m = OpenMenu(mainWnd, sender, menu, pm, kOptionMenu, false);
  // The other option items do not depend on the connection and keep the state their menu file
  // gives them.
  if (!Connected(manager)) SetItemEnabled(m, u"option_item_reset_default", false);
  Resize(m);
}

void ShowSceneMenu(EqualizerManager* manager, HWND mainWnd, CControlUI* sender, CMenuWnd** menu,
                   CPaintManagerUI* pm) {
  CMenuWnd* m = OpenMenu(mainWnd, sender, menu, pm, kSceneMenu, false);
  if (!Connected(manager)) {
    // The two file items, "scene_item_load_file" and "scene_item_save_file", are left out of this
    // list and so keep their state without a device.
    for (const char16_t* item : {u"scene_item_load_scene", u"scene_item_saveas_scene", u"scene_item_delete_scene",
                                 u"scene_item_load_whole", u"scene_item_save_whole"})
      SetItemEnabled(m, item, false);
  }
  Resize(m);
}

void ShowOutputMenu(EqualizerManager* manager, HWND mainWnd, CControlUI* sender, CMenuWnd** menu,
                    CPaintManagerUI* pm, int channel) {
  // Checked before OpenMenu, so a refused call leaves the menu already in the slot untouched. The
  // manager is needed because the leaves are set from its live profile.
  if (!manager || channel < 0 || channel >= eqmodel::kChannels) {
    WriteLog(u"ShowOutputMenu: channel %d out of range\n", channel);
    return;
  }
  CMenuWnd* m = OpenMenu(mainWnd, sender, menu, pm, kOutputMenu, true);
  for (const Leaf& l : kLeaves) {
    CMenuElementUI* group = Item(m, l.group);
    if (!group) continue;
    if (l.subGroup && !Item(m, l.subGroup)) continue;
    if (CMenuElementUI* leaf = Item(m, l.leaf)) SetSubMenu(manager->currentProfile, leaf, l.leaf, channel);
  }
  Resize(m);
}

// The tick does not depend on `channel`: a position in use is ticked in the menu of every output.
// Only the enabled state differs from one channel to another.
void SetSubMenu(const DspProfile& live, CMenuElementUI* leaf, std::u16string_view name, int channel) {
  WriteLog(u"on %s\n", u"EqualizerManager::SetSubMenu");
  if (!leaf) return;
  const SpeakerCode code = MenuItemToSpeakerCode(name);
  leaf->SetIcon(live.IsSpeakerCodeUsed(code) ? u"right.png" : u"");
  leaf->SetEnabled(live.IsSpeakerCodeAllowed(code, channel));
  leaf->SetIconSize(18, 18);
}

// Returns 0 without opening the mixer when there is no manager. The input source is read at the
// moment of the call.
int ShowMixer(EqualizerManager* manager) {
  if (!manager) return 0;
  return ShowMixerWnd(manager->mainWnd, manager->currentProfile.inputSource, manager);
}

// The entries keep the plain manager pointer and use it unchecked, so it must not be null when one
// runs and must outlive the returned object. `firmwareUpgrade` stays empty here; until the caller
// fills it, a click on that item does nothing.
MenuActions StandardMenuActions(EqualizerManager* manager, HWND mainWnd) {
  MenuActions a;
  a.setOutputValue = [manager](int ch, const std::u16string& item) { manager->SetOutputValue(ch, item); };
  a.resetDefault = [manager] { manager->ResetMcuFactoryDefault(); };
  a.about = [manager, mainWnd] { ShowAboutWnd(mainWnd, &manager->currentProfile); };
  a.toggleLanguage = [manager] {
    ToggleLanguage(
        [manager] {
          // The repaint is left out while the manager has no paint manager; the volume edits are
          // refreshed through the separate callback below.
          if (manager->paintManager) {
            manager->paintManager->NeedUpdate();
            manager->paintManager->Invalidate();
          }
        },
        [manager] { manager->UpdateAllVolumeEdit(); });
  };
  a.loadScene = [manager] { manager->LoadSenceConfigFromDSP(); };
  a.saveScene = [manager] { manager->SaveSenceConfigToDSP(); };
  a.deleteScene = [manager] { manager->DeleteDSPSenceConfig(); };
  a.loadFile = [manager] { manager->LoadSenceConfigFromFile(); };
  a.saveFile = [manager] { manager->SaveSenceConfigToFile(); };
  a.loadWhole = [manager] { manager->LoadWholeConfigFromFile(); };
  a.saveWhole = [manager] { manager->SaveWholeConfigToFile(); };
  a.autoCal = [manager, mainWnd] { return ShowAutoCalWnd(mainWnd, manager); };
  // Drops the connection before making it again, so the manager starts over with the device.
  // OnMenuClick runs this after a room correction that returned 1.
  a.reconnect = [manager] {
    manager->DisconnectDevice();
    manager->ConnectDevice(false);
  };
  a.mixer = [manager] { ShowMixer(manager); };
  a.noiseThreshold = [manager, mainWnd] { ShowNoiseThresholdWnd(mainWnd, manager); };
  return a;
}

// Rules are tried from the top and the first match ends the search. Groups are told apart by
// prefix, while scene and advance items must then match in full, so an unknown "scene_item_" name
// is logged and otherwise ignored.
void OnMenuClick(MenuCmd* cmd, int outputMenuChannel, const MenuActions& actions) {
  if (!cmd) return;
  // Copied because the record is freed on the next line and `cmd` must not be read after that. The
  // array's size bounds the length.
  const std::u16string name(cmd->szName, wstr::Len(cmd->szName, std::size(cmd->szName)));
  CPaintManagerUI::FreeRecord(cmd);
  WriteLog(u"on menu click %s\n", name.c_str());
  auto prefix = [&](std::u16string_view p) { return name.size() >= p.size() && name.compare(0, p.size(), p) == 0; };
  // Calling an empty std::function throws, so an entry that was not filled is skipped here.
  auto run = [](const std::function<void()>& f) {
    if (f) f();
  };
  if (prefix(u"output_menu") || prefix(u"output_item")) {
    // The whole item name is handed on, as it carries the speaker position. With a channel outside
    // the outputs, such as -1, the click is dropped.
    if (actions.setOutputValue && outputMenuChannel >= 0 && outputMenuChannel < eqmodel::kChannels)
      actions.setOutputValue(outputMenuChannel, name);
  } else if (prefix(u"option_item_firmware_upgrade")) {
    run(actions.firmwareUpgrade);
  } else if (prefix(u"option_item_reset_default")) {
    run(actions.resetDefault);
  } else if (prefix(u"option_item_about")) {
    run(actions.about);
  } else if (wstr::EqualsNoCase(name, u"option_item_language")) {
    run(actions.toggleLanguage);
  } else if (prefix(u"scene_item_")) {
    if (name == u"scene_item_load_scene") run(actions.loadScene);
    else if (name == u"scene_item_saveas_scene") run(actions.saveScene);
    else if (name == u"scene_item_delete_scene") run(actions.deleteScene);
    else if (name == u"scene_item_load_file") run(actions.loadFile);
    else if (name == u"scene_item_save_file") run(actions.saveFile);
    else if (name == u"scene_item_load_whole") run(actions.loadWhole);
    else if (name == u"scene_item_save_whole") run(actions.saveWhole);
  } else if (prefix(u"advance_item_")) {
    if (name == u"advance_item_autocal") {
      // Only a result of 1 leads to the reconnection; any other result, or an empty `autoCal`,
      // leaves the connection as it is.
      if (actions.autoCal && actions.autoCal() == 1) {
        WriteLog(u"Auto cal finished, need to sync data from dsp again!\n");
        run(actions.reconnect);
      }
    } else if (name == u"advance_item_mixer") {
      run(actions.mixer);
    } else if (name == u"advance_item_noise_threshold") {
      run(actions.noiseThreshold);
    }
  }
}

}  // namespace popup_menus

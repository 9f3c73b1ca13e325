// The main window's pop-up menus: the advance, option and scene menus and the output menu
// of each channel, built from their menu files, with the items the program enables, hides
// or ticks; and what a click on each item does.
#pragma once

#include <functional>
#include <string>

#include "toolkit/menu.h"

class EqualizerManager;
class DspProfile;

namespace popup_menus {

// Menu files in the skin.
inline constexpr char16_t kAdvanceMenu[] = u"xml/advance_menu.xml";
inline constexpr char16_t kOptionMenu[] = u"xml/option_menu.xml";
inline constexpr char16_t kSceneMenu[] = u"xml/scene_menu.xml";
inline constexpr char16_t kOutputMenu[] = u"xml/output_menu.xml";

// The openers. Each replaces the menu in `*menu` (owned by the caller, one at a time) by a
// new one opened below `sender`, aligned with its left edge; item clicks are posted to the
// window of `pm` as WM_MENU_CLICK. `mainWnd` is the window whose screen position places it.
void ShowAdvanceMenu(EqualizerManager* manager, HWND mainWnd, DuiLib::CControlUI* sender, DuiLib::CMenuWnd** menu,
                     DuiLib::CPaintManagerUI* pm);
void ShowOptionMenu(EqualizerManager* manager, HWND mainWnd, DuiLib::CControlUI* sender, DuiLib::CMenuWnd** menu,
                    DuiLib::CPaintManagerUI* pm);
void ShowSceneMenu(EqualizerManager* manager, HWND mainWnd, DuiLib::CControlUI* sender, DuiLib::CMenuWnd** menu,
                   DuiLib::CPaintManagerUI* pm);
// `channel` is held to the outputs 0..5; another value opens nothing.
void ShowOutputMenu(EqualizerManager* manager, HWND mainWnd, DuiLib::CControlUI* sender, DuiLib::CMenuWnd** menu,
                    DuiLib::CPaintManagerUI* pm, int channel);

// One output-menu leaf: ticked when some output holds its speaker position, enabled when
// `channel` may take it.
void SetSubMenu(const DspProfile& live, DuiLib::CMenuElementUI* leaf, std::u16string_view name, int channel);

// The input mixer over the main window for the live input source.
int ShowMixer(EqualizerManager* manager);

// What the items do. An entry left empty does nothing.
struct MenuActions {
  std::function<void(int channel, const std::u16string& item)> setOutputValue;
  std::function<void()> firmwareUpgrade, resetDefault, about, toggleLanguage;
  std::function<void()> loadScene, saveScene, deleteScene, loadFile, saveFile, loadWhole, saveWhole;
  std::function<int()> autoCal;   // the room-correction dialog's result
  std::function<void()> reconnect;  // after a room correction that may have changed the device
  std::function<void()> mixer, noiseThreshold;
};

// The actions of the manager and the dialogs: the output's speaker position, the scenes
// and profile files, the room correction (and the reconnection after it), the mixer, the
// noise threshold, the factory reset, the about box and the language. The firmware entry
// is the main window's: the update window sits above the dialogs.
MenuActions StandardMenuActions(EqualizerManager* manager, HWND mainWnd);

// WM_MENU_CLICK: copies the item's name, releases the record with the toolkit's
// deallocation, logs and acts on the first matching rule.
void OnMenuClick(DuiLib::MenuCmd* cmd, int outputMenuChannel, const MenuActions& actions);

}  // namespace popup_menus

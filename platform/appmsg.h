// The program's private window messages (offsets from WM_USER). The command channel's
// reply decoders, the worker threads and the menus post these; each receiving window
// handles its own set. Records carried in lParam are calloc'd by the poster and freed
// by the receiver with free() (MenuCmd excepted: the toolkit releases it).
#pragma once

#include "platform/winmsg.h"

// Replies decoded by the command channel.
constexpr UINT WM_DSP_VALUE = WM_USER + 210;         // wParam: DSP reply kind; lParam: record or value
constexpr UINT WM_MCU_VALUE = WM_USER + 211;         // wParam: 8, 11, 13 (record) or 145 (value)
constexpr UINT WM_SCENE_OP_DONE = WM_USER + 212;     // reserved: nothing posts it
constexpr UINT WM_SCENE_VALUE = WM_USER + 213;       // scene dialog: scene number; main: 11 or 14
constexpr UINT WM_SCENE_DELETED = WM_USER + 214;     // wParam: scene number
// A scene save or delete the processor did not acknowledge. wParam: scene number;
// lParam: 1 when the manager's slot holds the processor's name (read back, or the new
// name the processor took), 0 when the slot's name from before stands.
constexpr UINT WM_SCENE_OP_FAILED = WM_USER + 252;
constexpr UINT WM_DEVICE_BOOT_MODE = WM_USER + 215;  // handshake answered from the boot loader
constexpr UINT WM_IRC_VALUE = WM_USER + 217;         // wParam: status 0..12 or reply kind 20..27
constexpr UINT WM_KTV_VALUE = WM_USER + 222;         // wParam: karaoke item 1..10; lParam: value

// Worker threads.
constexpr UINT WM_FACTORY_RESET_DONE = WM_USER + 216;
constexpr UINT WM_CONNECT_FAILED = WM_USER + 218;
constexpr UINT WM_DEVICE_CONNECTED = WM_USER + 219;
constexpr UINT WM_DEVICE_DISCONNECT = WM_USER + 221;
constexpr UINT WM_FORCE_UPDATE = WM_USER + 224;
constexpr UINT WM_UPGRADE_PROGRESS = WM_USER + 231;  // wParam: progress 0..100
constexpr UINT WM_UPGRADE_DONE = WM_USER + 232;
constexpr UINT WM_UPGRADE_FAILED = WM_USER + 233;
constexpr UINT WM_UPGRADE_LOAD_FAILED = WM_USER + 234;
constexpr UINT WM_UPGRADE_START_MCU = WM_USER + 235;
constexpr UINT WM_UPGRADE_START_FLASH = WM_USER + 236;
// An update window -> the main window: a transfer has ended and the link is the main
// window's again. wParam: an UpgradeLinkEnd value.
constexpr UINT WM_UPGRADE_LINK_ENDED = WM_USER + 238;
enum UpgradeLinkEnd : WPARAM {
  UPG_LINK_KEPT = 0,            // failed or stopped; the processor still runs its application
  UPG_LINK_LOST = 1,            // the processor was lost; the engine closed the link
  UPG_LINK_RESTARTING = 2,      // the processor restarts; the engine closed the link
  UPG_LINK_KEPT_IN_LOADER = 3,  // failed or stopped; the processor is left in its boot loader
};
constexpr UINT WM_IRC_COMPLETED = WM_USER + 241;     // reserved: nothing posts it
constexpr UINT WM_IRC_FAILED = WM_USER + 242;        // reserved: nothing posts it
constexpr UINT WM_IRC_STOPPED = WM_USER + 243;       // reserved: nothing posts it
constexpr UINT WM_IRC_PROGRESS = WM_USER + 244;      // wParam: progress value
constexpr UINT WM_SHOW_LOADING = WM_USER + 250;
constexpr UINT WM_CLOSE_LOADING = WM_USER + 251;

// The toolkit's menu click: wParam a MenuCmd record, lParam the menu item control.
constexpr UINT WM_MENU_CLICK = WM_USER + 3;

// WM_USER + 2 and 0x8001 belong to the toolkit's own windows; no private message uses them.

// Pop-up menus built from menu files of the skin: a root list of items, items with
// nested items forming sub-menus (opened when the pointer rests on their item), icons,
// ticks from a process-wide check-state table, and a click that posts WM_MENUCLICK with a
// MenuCmd record to the window of the paint manager the menu was given. A menu closes
// itself when an item is clicked or when the focus leaves the menus.
//
// Keys act on the innermost open menu: Up and Down walk its items (skipping lines and
// disabled items, wrapping round), Return or Space chooses the marked item (an item with
// a sub-menu opens it with its first item marked), Right opens the marked item's sub-menu,
// Left and Escape close a sub-menu, and Escape in the first menu closes them all.
//
// Menu file:
//   <Menu inset=".." bkimage=".." itemheight="30" minwidth="160">
//     <MenuElement name="a" text="${..}" icon="x.png" iconsize="18,18" userdata=".."/>
//     <MenuElement name="group" text="..">
//       <MenuElement name="leaf" text=".." checkitem="true"/>
//     </MenuElement>
//     <MenuElement line="true"/>
//   </Menu>
// (optionally wrapped in a <Window> element holding Font and Default elements).
#pragma once

#include <map>
#include <memory>

#include "toolkit/container.h"
#include "toolkit/window.h"

namespace DuiLib {

constexpr UINT WM_MENUCLICK = WM_USER + 3;

// Allocated with CPaintManagerUI::AllocRecord; the receiver releases it with
// CPaintManagerUI::FreeRecord.
struct MenuCmd {
  char16_t szName[256];
  char16_t szUserData[1024];
  char16_t szText[1024];
  BOOL bChecked;
};

enum MenuAlignment : DWORD {
  eMenuAlignment_Left = 1 << 1,
  eMenuAlignment_Top = 1 << 2,
  eMenuAlignment_Right = 1 << 3,
  eMenuAlignment_Bottom = 1 << 4,
};

using MenuCheckInfo = std::map<CDuiString, bool>;

inline constexpr char16_t DUI_CTR_MENU[] = u"Menu";
inline constexpr char16_t DUI_CTR_MENUELEMENT[] = u"MenuElement";

class CMenuWnd;

// The root list of a menu window.
class CMenuUI : public CVerticalLayoutUI {
 public:
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  void SetAttribute(DuiStr name, DuiStr value) override;
  int GetItemHeight() const { return m_iItemHeight; }  // layout units
  int GetMinMenuWidth() const { return m_iMinWidth; }   // layout units
  // The attributes as read, so that a sub-menu can take the same look.
  const std::vector<std::pair<CDuiString, CDuiString>>& GetAttributes() const { return m_attrs; }

 private:
  int m_iItemHeight = 30;
  int m_iMinWidth = 140;
  std::vector<std::pair<CDuiString, CDuiString>> m_attrs;
};

// One item. Its MenuElement children are its sub-menu: they are kept (and found by name)
// in this tree but shown only in the sub-menu window.
class CMenuElementUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;

  bool HasSubMenu() const;
  bool IsLine() const { return m_bLine; }
  CDuiString GetIcon() const { return m_sIcon; }
  void SetIcon(DuiStr image);
  SIZE GetIconSize() const { return m_szIcon; }  // layout units
  void SetIconSize(LONG cx, LONG cy);
  bool GetCheckItem() const { return m_bCheckItem; }
  void SetCheckItem(bool b) { m_bCheckItem = b; }
  // The item's entry in the check-state table (false when it has none).
  bool GetChecked() const;
  void SetChecked(bool bCheck);
  // The item this one was copied from when it stands in a sub-menu window.
  CMenuElementUI* GetSourceItem() const { return m_pSource; }

  void SetAttribute(DuiStr name, DuiStr value) override;
  SIZE EstimateSize(SIZE szAvailable) override;
  // The width the item's icon, text and arrow need, and its height.
  SIZE NaturalSize() const;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;

  // A copy of this item and its sub-items with their current state.
  CMenuElementUI* Clone() const;

 private:
  CMenuWnd* OwnerWindow() const;
  CDuiString m_sIcon;
  SIZE m_szIcon{16, 16};
  bool m_bCheckItem = false;
  bool m_bLine = false;
  DWORD m_dwTextColor = 0xFFE4E7EB;
  DWORD m_dwHotTextColor = 0xFFFFFFFF;
  DWORD m_dwDisabledTextColor = 0xFF5B6270;
  DWORD m_dwHotBkColor = 0xFF163F47;
  DWORD m_dwLineColor = 0xFF4A5261;
  CDuiString m_sHotImage;
  int m_iFont = -1;
  CMenuElementUI* m_pSource = nullptr;
  std::vector<std::pair<CDuiString, CDuiString>> m_attrs;
};

class CMenuWnd : public WindowImplBase {
 public:
  CMenuWnd();
  // Destroys the window (and its sub-menus) when it is still open.
  ~CMenuWnd() override;

  // Builds and shows the menu. pOwner is the item whose sub-menu this is (null for a
  // root menu, which is built from `xml`: a skin file, layout id or XML text). Clicks are
  // posted to the window of pMainPaintManager, whose DPI scale the menu takes.
  // pMenuCheckInfo, when given, is merged into the check-state table.
  void Init(CMenuElementUI* pOwner, DuiStr xml, POINT point, CPaintManagerUI* pMainPaintManager,
            MenuCheckInfo* pMenuCheckInfo = nullptr, DWORD dwAlignment = eMenuAlignment_Left | eMenuAlignment_Top);

  CMenuUI* GetMenuUI() const { return m_pRoot; }
  // An item by name at any depth of this menu's tree (sub-menu items included).
  CMenuElementUI* FindMenuItem(DuiStr name) const;
  // Sizes the window to its visible items, keeping the corner the menu was aligned at.
  void ResizeMenu();
  CMenuWnd* GetSubMenu() const { return m_pSubMenu.get(); }
  CMenuElementUI* GetOwnerItem() const { return m_pOwner; }
  CPaintManagerUI* GetMainPaintManager() const { return m_pMainManager; }

  // Closes every open menu window (the objects stay with their owners).
  static void DestroyMenu();
  // The process-wide check-state table.
  static void SetMenuItemInfo(DuiStr name, bool bChecked);
  static bool GetMenuItemInfo(DuiStr name, bool* pChecked = nullptr);
  static MenuCheckInfo GetMenuCheckInfo();
  // Every menu window that is open now, root menus first.
  static std::vector<CMenuWnd*> OpenMenus();

  // Internal: an item was entered or clicked.
  void OnItemHot(CMenuElementUI* pItem);
  void OnItemClick(CMenuElementUI* pItem);
  // The item marked by the pointer or the keys, or null; Mark marks one (null: none).
  CMenuElementUI* GetMarkedItem() const;
  void Mark(CMenuElementUI* pItem);

  LPCTSTR GetWindowClassName() const override;
  CDuiString GetSkinFile() override;
  CControlUI* CreateControl(DuiStr pstrClass) override;
  void InitWindow() override;
  void OnFinalMessage(HWND hWnd) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

 private:
  void OpenSubMenu(CMenuElementUI* pItem);
  void CloseSubMenu();
  // Marks the next (step 1) or previous (step -1) item that can be chosen.
  void MarkNext(int step);
  bool OnKey(WPARAM vk);
  void CloseThisSubMenu();
  void PlaceWindow(int cx, int cy);

  CMenuElementUI* m_pOwner = nullptr;
  CMenuUI* m_pRoot = nullptr;
  CPaintManagerUI* m_pMainManager = nullptr;
  CDuiString m_sXml;
  POINT m_ptBase{};
  DWORD m_dwAlignment = eMenuAlignment_Left | eMenuAlignment_Top;
  std::unique_ptr<CMenuWnd> m_pSubMenu;
  CMenuElementUI* m_pSubMenuItem = nullptr;
};

}  // namespace DuiLib

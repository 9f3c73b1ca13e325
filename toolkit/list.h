// Lists and combo boxes. A list has an optional header and a scrolling body of rows;
// rows are list elements (a text row or a container row with sub-controls). A combo
// shows its selected item and opens its own drop-down popup with the visible items.
#pragma once

#include <memory>

#include "toolkit/container.h"
#include "toolkit/label.h"

namespace DuiLib {

class CListUI;
class CComboUI;

// What a row needs from the list or combo that owns it.
class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int iIndex, bool bTakeFocus = false) = 0;
  virtual void DoEvent(TEventUI& event) = 0;
  // Colours used by rows.
  virtual DWORD GetItemTextColor() const = 0;
  virtual DWORD GetItemSelectedBkColor() const = 0;
  virtual DWORD GetItemHotBkColor() const = 0;
  virtual DWORD GetItemSelectedTextColor() const = 0;
  virtual int GetItemFont() const = 0;
  virtual CDuiString GetItemSelectedImage() const { return {}; }
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int iIndex) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(IListOwnerUI* pOwner) = 0;
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool bSelect = true) = 0;
};

// A text row.
class CListLabelElementUI : public CLabelUI, public IListItemUI {
 public:
  CListLabelElementUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;
  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int i) override { m_iIndex = i; }
  IListOwnerUI* GetOwner() override { return m_pOwner; }
  void SetOwner(IListOwnerUI* p) override { m_pOwner = p; }
  bool IsSelected() const override { return m_bSelected; }
  bool Select(bool bSelect = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(HDC hDC) override;
  void PaintText(HDC hDC) override;
  SIZE EstimateSize(SIZE szAvailable) override;

 protected:
  int m_iIndex = -1;
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bSelected = false;
};

// A row that holds sub-controls (laid out horizontally).
class CListContainerElementUI : public CHorizontalLayoutUI, public IListItemUI {
 public:
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;
  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int i) override { m_iIndex = i; }
  IListOwnerUI* GetOwner() override { return m_pOwner; }
  void SetOwner(IListOwnerUI* p) override { m_pOwner = p; }
  bool IsSelected() const override { return m_bSelected; }
  bool Select(bool bSelect = true) override;
  void DoEvent(TEventUI& event) override;
  void PaintBkColor(HDC hDC) override;

 protected:
  int m_iIndex = -1;
  IListOwnerUI* m_pOwner = nullptr;
  bool m_bSelected = false;
};

class CListHeaderItemUI : public CLabelUI {
 public:
  CListHeaderItemUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
};

class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  CListHeaderUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  SIZE EstimateSize(SIZE szAvailable) override;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;

  CListHeaderUI* GetHeader() const { return m_pHeader; }
  CContainerUI* GetList() const { return m_pList; }
  // Rows (the header is not counted).
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  bool RemoveAt(int iIndex) override;
  void RemoveAll() override;
  CControlUI* GetItemAt(int iIndex) const;
  int GetCount() const;

  int GetCurSel() const override { return m_iCurSel; }
  // Raises "itemselect" when the selection changes.
  bool SelectItem(int iIndex, bool bTakeFocus = false) override;
  void DoEvent(TEventUI& event) override;
  void EnsureVisible(int iIndex);

  DWORD GetItemTextColor() const override { return m_dwItemTextColor; }
  DWORD GetItemSelectedBkColor() const override { return m_dwItemSelectedBkColor; }
  DWORD GetItemHotBkColor() const override { return m_dwItemHotBkColor; }
  DWORD GetItemSelectedTextColor() const override { return m_dwItemSelectedTextColor; }
  int GetItemFont() const override { return m_iItemFont; }
  void SetAttribute(DuiStr name, DuiStr value) override;

 private:
  void Reindex();
  CListHeaderUI* m_pHeader = nullptr;
  CContainerUI* m_pList = nullptr;
  int m_iCurSel = -1;
  DWORD m_dwItemTextColor = 0;
  DWORD m_dwItemSelectedBkColor = 0xFFC1E3FF;
  DWORD m_dwItemHotBkColor = 0xFFE9F5FF;
  DWORD m_dwItemSelectedTextColor = 0;
  int m_iItemFont = -1;
};

class CComboPopup;  // the drop-down window (internal)

class CComboUI : public CContainerUI, public IListOwnerUI {
 public:
  CComboUI();
  ~CComboUI() override;
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  UINT GetControlFlags() const override;

  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  bool RemoveAt(int iIndex) override;
  void RemoveAll() override;

  CDuiString GetText() const override;  // the selected item's text
  int GetCurSel() const override { return m_iCurSel; }
  // Selects an item (hidden items too); raises "itemselect" only when the selection
  // changes. bTakeFocus moves the keyboard focus to the combo.
  bool SelectItem(int iIndex, bool bTakeFocus = false) override;
  // Drop-down size in pixels (a layout's "dropboxsize" is scaled); cx 0 = combo width.
  SIZE GetDropBoxSize() const;
  void SetDropBoxSize(SIZE sz) { m_szDropBox = sz; m_bDropBoxPx = true; }
  bool Activate() override;  // opens the drop-down
  CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) override;
  bool IsDropped() const { return m_pPopup != nullptr; }
  void CloseDropDown();
  CComboPopup* GetPopup() const { return m_pPopup; }
  RECT GetTextPadding() const;

  DWORD GetItemTextColor() const override { return m_dwItemTextColor; }
  DWORD GetItemSelectedBkColor() const override { return m_dwItemSelectedBkColor; }
  DWORD GetItemHotBkColor() const override { return m_dwItemHotBkColor; }
  DWORD GetItemSelectedTextColor() const override { return m_dwItemSelectedTextColor; }
  int GetItemFont() const override { return m_iItemFont; }
  DWORD GetDropBkColor() const { return m_dwDropBkColor; }
  DWORD GetDropBorderColor() const { return m_dwDropBorderColor; }

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
  void PaintStatusImage(HDC hDC) override;
  void PaintText(HDC hDC) override;
  void SetAttribute(DuiStr name, DuiStr value) override;

 private:
  friend class CComboPopup;
  void Reindex();
  int m_iCurSel = -1;
  SIZE m_szDropBox{0, 0};  // no height: the drop-down fits its items
  bool m_bDropBoxPx = false;
  RECT m_rcTextPadding{};
  DWORD m_dwTextColor = 0;
  int m_iFont = -1;
  DWORD m_dwItemTextColor = 0;
  DWORD m_dwItemSelectedBkColor = 0xFFC1E3FF;
  DWORD m_dwItemHotBkColor = 0xFFE9F5FF;
  DWORD m_dwItemSelectedTextColor = 0;
  int m_iItemFont = -1;
  DWORD m_dwDropBkColor = 0xFFFFFFFF;
  DWORD m_dwDropBorderColor = 0xFF808080;
  CDuiString m_sNormalImage, m_sHotImage, m_sPushedImage, m_sDisabledImage;
  CComboPopup* m_pPopup = nullptr;
};

}  // namespace DuiLib

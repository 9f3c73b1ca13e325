// Containers and layouts: a plain container (children fill its inset, float children
// sit at their "pos"), vertical and horizontal box layouts, and tab layouts.
#pragma once

#include <vector>

#include "toolkit/control.h"

namespace DuiLib {

class CContainerUI : public CControlUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;

  CControlUI* GetItemAt(int iIndex) const;
  int GetItemIndex(CControlUI* pControl) const;
  bool SetItemIndex(CControlUI* pControl, int iIndex);
  int GetCount() const { return static_cast<int>(m_items.size()); }
  virtual bool Add(CControlUI* pControl);
  virtual bool AddAt(CControlUI* pControl, int iIndex);
  // Removes and deletes the child (unless auto-destroy is off).
  virtual bool Remove(CControlUI* pControl);
  virtual bool RemoveAt(int iIndex);
  virtual void RemoveAll();
  void SetAutoDestroy(bool b) { m_bAutoDestroy = b; }

  RECT GetInset() const;
  void SetInset(RECT rcInset);
  int GetChildPadding() const;
  void SetChildPadding(int iPadding);
  // Vertical scroll offset (lists and long containers); the wheel scrolls when enabled.
  void EnableScroll(bool b) { m_bScrollEnabled = b; }
  int GetScrollPos() const { return m_iScrollPos; }
  void SetScrollPos(int pos);
  int GetScrollRange() const { return m_iScrollRange; }

  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;
  void SetEnabled(bool bEnable = true) override;
  void SetMouseChildEnabled(bool b) { m_bMouseChildEnabled = b; }
  // A dimmed container is painted under a veil of its dim colour ("dimcolor", ARGB; the
  // dark window colour at 55 % by default): its controls read as out of use while they
  // keep their values and their input.
  void SetDimmed(bool b);
  bool IsDimmed() const { return m_bDimmed; }
  bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }

  void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true) override;
  CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags) override;
  CControlUI* FindSubControl(DuiStr name);

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
  void SetAttribute(DuiStr name, DuiStr value) override;

 protected:
  // The area children are laid out in: the item rectangle less border and inset.
  RECT ContentRect() const;
  void SetFloatPos(int iIndex);
  // Lays out every float child.
  void PlaceFloatChildren();

  std::vector<CControlUI*> m_items;
  RECT m_rcInset{};  // layout units
  int m_iChildPadding = 0;  // layout units
  bool m_bAutoDestroy = true;
  bool m_bMouseChildEnabled = true;
  bool m_bScrollEnabled = false;
  bool m_bDimmed = false;
  DWORD m_dwDimColor = 0x8C1B1E24;
  int m_iScrollPos = 0;
  int m_iScrollRange = 0;
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
};

class CTabLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  bool Add(CControlUI* pControl) override;
  bool AddAt(CControlUI* pControl, int iIndex) override;
  bool Remove(CControlUI* pControl) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_iCurSel; }
  bool SelectItem(int iIndex);
  bool SelectItem(CControlUI* pControl);
  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void SetAttribute(DuiStr name, DuiStr value) override;

 private:
  int m_iCurSel = -1;
};

}  // namespace DuiLib

// The base of every windowless control: identity, texts, state, geometry, look,
// attributes, events and the paint sequence.
#pragma once

#include <map>
#include <vector>

#include "toolkit/render.h"
#include "toolkit/uidefs.h"

namespace DuiLib {

class CPaintManagerUI;
class CContainerUI;

using FINDCONTROLPROC = CControlUI* (*)(CControlUI*, void*);

inline constexpr char16_t DUI_CTR_CONTROL[] = u"Control";

class CControlUI {
 public:
  CControlUI();
  virtual ~CControlUI();
  CControlUI(const CControlUI&) = delete;
  CControlUI& operator=(const CControlUI&) = delete;

  // Identity.
  virtual CDuiString GetName() const { return m_sName; }
  virtual void SetName(DuiStr name);
  virtual LPCTSTR GetClass() const;
  virtual void* GetInterface(DuiStr name);
  virtual UINT GetControlFlags() const;

  // Ownership.
  virtual CPaintManagerUI* GetManager() const { return m_pManager; }
  virtual void SetManager(CPaintManagerUI* pManager, CControlUI* pParent, bool bInit = true);
  virtual CControlUI* GetParent() const { return m_pParent; }
  // Called once the control has a manager (after the builder set its attributes).
  virtual void DoInit() {}
  void Init();

  // Texts: stored raw; GetText resolves "${key}" texts through the resource manager.
  virtual CDuiString GetText() const;
  virtual CDuiString GetRawText() const { return m_sText; }
  virtual void SetText(DuiStr text);
  virtual CDuiString GetToolTip() const;
  virtual void SetToolTip(DuiStr text);
  virtual CDuiString GetUserData() const { return m_sUserData; }
  virtual void SetUserData(DuiStr text) { m_sUserData = CDuiString(text); }
  virtual std::uintptr_t GetTag() const { return m_pTag; }
  virtual void SetTag(std::uintptr_t tag) { m_pTag = tag; }

  // State.
  virtual bool IsVisible() const { return m_bVisible && m_bInternVisible; }
  virtual void SetVisible(bool bVisible = true);
  virtual void SetInternVisible(bool bVisible = true);
  virtual bool IsEnabled() const { return m_bEnabled; }
  virtual void SetEnabled(bool bEnable = true);
  virtual bool IsMouseEnabled() const { return m_bMouseEnabled; }
  virtual void SetMouseEnabled(bool bEnable = true) { m_bMouseEnabled = bEnable; }
  virtual bool IsKeyboardEnabled() const { return m_bKeyboardEnabled; }
  virtual void SetKeyboardEnabled(bool bEnable = true) { m_bKeyboardEnabled = bEnable; }
  virtual bool IsFocused() const { return m_bFocused; }
  virtual void SetFocus();
  virtual bool IsFloat() const { return m_bFloat; }
  virtual void SetFloat(bool bFloat = true);
  virtual bool Activate();
  UINT GetState() const { return m_uButtonState; }
  void SetState(UINT s) { m_uButtonState = s; }
  // Sets or clears the hover state and repaints.
  void SetHot(bool hot) {
    if (hot) m_uButtonState |= UISTATE_HOT;
    else m_uButtonState &= ~UISTATE_HOT;
    Invalidate();
  }

  // Geometry. Sizes from the layout (attributes) are in layout units (100 %) and the
  // getters scale them by the manager's DPI. SetFixedWidth / SetFixedHeight called from
  // code take pixels at the current scale, as the program computes them itself.
  virtual const RECT& GetPos() const { return m_rcItem; }
  virtual RECT GetRelativePos() const;
  virtual void SetPos(RECT rc, bool bNeedInvalidate = true);
  virtual int GetWidth() const { return m_rcItem.right - m_rcItem.left; }
  virtual int GetHeight() const { return m_rcItem.bottom - m_rcItem.top; }
  virtual int GetX() const { return m_rcItem.left; }
  virtual int GetY() const { return m_rcItem.top; }
  virtual RECT GetPadding() const;
  virtual void SetPadding(RECT rcPadding);
  virtual SIZE GetFixedXY() const;
  virtual void SetFixedXY(SIZE szXY);
  virtual int GetFixedWidth() const;
  virtual void SetFixedWidth(int cx);
  virtual int GetFixedHeight() const;
  virtual void SetFixedHeight(int cy);
  virtual int GetMinWidth() const;
  virtual void SetMinWidth(int cx);
  virtual int GetMaxWidth() const;
  virtual void SetMaxWidth(int cx);
  virtual int GetMinHeight() const;
  virtual void SetMinHeight(int cy);
  virtual int GetMaxHeight() const;
  virtual void SetMaxHeight(int cy);
  // The float position ("pos") in layout units, relative to the parent's top-left.
  RECT GetFloatPos() const { return m_rcFloat; }
  virtual SIZE EstimateSize(SIZE szAvailable);

  // Look.
  DWORD GetBkColor() const { return m_dwBackColor; }
  void SetBkColor(DWORD c);
  DWORD GetBkColor2() const { return m_dwBackColor2; }
  void SetBkColor2(DWORD c);
  CDuiString GetBkImage() const { return m_sBkImage; }
  void SetBkImage(DuiStr img);
  CDuiString GetForeImage() const { return m_sForeImage; }
  void SetForeImage(DuiStr img);
  DWORD GetBorderColor() const { return m_dwBorderColor; }
  void SetBorderColor(DWORD c);
  DWORD GetFocusBorderColor() const { return m_dwFocusBorderColor; }
  void SetFocusBorderColor(DWORD c);
  int GetBorderSize() const;
  void SetBorderSize(int n);
  SIZE GetBorderRound() const { return m_cxyBorderRound; }
  void SetBorderRound(SIZE s);
  bool DrawImage(HDC hDC, DuiStr desc, DuiStr modify = {});

  // Invalidation and layout requests.
  virtual void Invalidate();
  bool IsUpdateNeeded() const { return m_bUpdateNeeded; }
  virtual void NeedUpdate();
  virtual void NeedParentUpdate();

  // Attributes from the layout.
  virtual void SetAttribute(DuiStr name, DuiStr value);
  // "name1=\"v1\" name2='v2'" lists, as in the Default styles.
  void ApplyAttributeList(DuiStr list);

  // Tree search.
  virtual CControlUI* FindControl(FINDCONTROLPROC Proc, void* pData, UINT uFlags);

  // Events and painting.
  virtual void Event(TEventUI& event);  // filters through event hooks, then DoEvent
  virtual void DoEvent(TEventUI& event);
  virtual bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl);
  virtual void PaintBkColor(HDC hDC);
  virtual void PaintBkImage(HDC hDC);
  virtual void PaintStatusImage(HDC hDC);
  virtual void PaintForeColor(HDC hDC);
  virtual void PaintForeImage(HDC hDC);
  virtual void PaintText(HDC hDC);
  virtual void PaintBorder(HDC hDC);

  // The clip of the current paint pass (valid inside DoPaint).
  const RECT& GetPaintRect() const { return m_rcPaint; }

 protected:
  // Scales a layout value by the manager's DPI.
  int Scale(int v) const;
  RECT ScaleRect(RECT rc) const;

  CPaintManagerUI* m_pManager = nullptr;
  CControlUI* m_pParent = nullptr;
  CDuiString m_sName;
  CDuiString m_sText;
  CDuiString m_sToolTip;
  CDuiString m_sUserData;
  std::uintptr_t m_pTag = 0;
  bool m_bUpdateNeeded = true;
  bool m_bVisible = true;
  bool m_bInternVisible = true;
  bool m_bEnabled = true;
  bool m_bMouseEnabled = true;
  bool m_bKeyboardEnabled = true;
  bool m_bFocused = false;
  bool m_bFloat = false;
  bool m_bSetPos = false;
  UINT m_uButtonState = 0;
  RECT m_rcItem{};
  RECT m_rcPaint{};
  RECT m_rcPadding{};  // layout units
  RECT m_rcFloat{};    // layout units
  SIZE m_cXY{};
  SIZE m_cxyFixed{};
  bool m_bFixedWidthPx = false;
  bool m_bFixedHeightPx = false;
  SIZE m_cxyMin{};
  SIZE m_cxyMax{9999, 9999};
  DWORD m_dwBackColor = 0;
  DWORD m_dwBackColor2 = 0;
  DWORD m_dwForeColor = 0;
  DWORD m_dwBorderColor = 0;
  DWORD m_dwFocusBorderColor = 0;
  int m_nBorderSize = 0;  // layout units
  SIZE m_cxyBorderRound{};
  CDuiString m_sBkImage;
  CDuiString m_sForeImage;
};

}  // namespace DuiLib

// Builds control trees from layout XML: the Window element (size, caption, sizebox,
// roundcorner, mininfo, maxinfo), Font and Default elements, containers and controls.
// Tags the builder does not know go to the callback's CreateControl.
#pragma once

#include "toolkit/control.h"
#include "toolkit/uidefs.h"

namespace DuiLib {

class CPaintManagerUI;

class CDialogBuilder {
 public:
  // `xml` is layout text when it starts with '<', else a layout id of the resource
  // registry or a skin file path. With pParent (a container) the built controls are
  // added to it and the first of them is returned. Returns null on failure.
  CControlUI* Create(DuiStr xml, DuiStr type = {}, IDialogBuilderCallback* pCallback = nullptr,
                     CPaintManagerUI* pManager = nullptr, CControlUI* pParent = nullptr);
  // Creates a control of a known class name ("Button", "Edit", ...), or null.
  static CControlUI* CreateKnownControl(DuiStr tag);
  const CDuiString& GetLastError() const { return m_sError; }

 private:
  CDuiString m_sError;
};

}  // namespace DuiLib

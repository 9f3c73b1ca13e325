// Null-safe writes to bound controls: a control the layout lacks is a null reference, and
// every write to it does nothing. Programmatic changes raise no notification (combo
// selection excepted, which raises "itemselect" on a change, as the toolkit does).
#pragma once

#include <climits>
#include <string>

#include "core/eq_value_text.h"
#include "eqgraph/sbutton.h"
#include "toolkit/control.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"

namespace ctl {

inline void SetText(DuiLib::CControlUI* c, const std::u16string& text) {
  if (c) c->SetText(text);
}
inline void SetVisible(DuiLib::CControlUI* c, bool v) {
  if (c) c->SetVisible(v);
}
inline void SetEnabled(DuiLib::CControlUI* c, bool e) {
  if (c) c->SetEnabled(e);
}
// An option box, selected without "selectchanged".
inline void Select(DuiLib::COptionUI* o, bool selected) {
  if (o) o->Selected(selected, false);
}
// A selectable button repaints on every SetSelected; an unchanged state is left alone.
inline void Select(DuiLib::CSButtonUI* b, bool selected) {
  if (b && b->IsSelected() != selected) b->SetSelected(selected);
}
inline bool IsSelected(const DuiLib::COptionUI* o) { return o && o->IsSelected(); }
inline bool IsSelected(const DuiLib::CSButtonUI* b) { return b && b->IsSelected(); }
inline void SetValue(DuiLib::CSliderUI* s, int v) {
  if (s) s->SetValue(v);
}
// Selects a combo item; a change raises "itemselect".
inline void SelectItem(DuiLib::CComboUI* c, int index) {
  if (c) c->SelectItem(index, false);
}
inline int CurSel(const DuiLib::CComboUI* c) { return c ? c->GetCurSel() : -1; }
// A real value as an int, truncated toward zero and held to int's range (NaN gives 0).
// The values shown come from the device and from files: a converted value that does not
// fit would otherwise be undefined.
inline int TruncToInt(double v) { return eqtext::TruncToInt(v); }
inline void Activate(DuiLib::CControlUI* c) {
  if (c) c->Activate();
}

}  // namespace ctl

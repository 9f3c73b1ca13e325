/*
 * Overrides the combo box's background painting with a 360-degree pie in m_dwBackColor across
 * m_rcItem, without calling the base painter.
 */
#include "eqgraph/my_combo.h"

using namespace DuiLib;

CMyComboUI::CMyComboUI() = default;
CMyComboUI::~CMyComboUI() = default;
CControlUI* CMyComboUI::CreateInstance() { return new CMyComboUI; }
LPCTSTR CMyComboUI::GetClass() const { return u"MyCombo"; }

void CMyComboUI::PaintBkColor(HDC hDC) {
  CRenderEngine::FillPie(hDC, m_rcItem, 0.0f, 360.0f, m_dwBackColor, false);
}

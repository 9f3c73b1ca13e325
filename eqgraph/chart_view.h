// A chart of named values, drawn as a pie with a legend or as a histogram of image
// columns. No layout of the program uses it; it is complete so that one can.
#pragma once

#include <vector>

#include "toolkit/control.h"

struct ChartItem {
  DuiLib::CDuiString name;
  double value = 0.0;
};

class CChartViewUI : public DuiLib::CControlUI {
 public:
  enum View { kPie = 0, kHistogram = 1 };

  CChartViewUI();
  ~CChartViewUI() override;
  static DuiLib::CControlUI* CreateInstance();

  bool DoPaint(DuiLib::HDC hDC, const RECT& rcPaint, DuiLib::CControlUI* pStopControl) override;
  void SetAttribute(DuiLib::DuiStr name, DuiLib::DuiStr value) override;
  virtual void PaintPie(DuiLib::HDC hDC);
  virtual void PaintHistogram(DuiLib::HDC hDC);

  // Appends an item; always succeeds.
  bool Add(DuiLib::DuiStr name, double value);
  // Inserts at 0 .. count; false for any other position.
  bool AddAt(DuiLib::DuiStr name, double value, int index);
  const std::vector<ChartItem>& Items() const { return m_items; }

  int GetView() const { return m_view; }
  void SetView(int v) { m_view = v; Invalidate(); }
  void SetTextColor(DWORD c) { m_dwTextColor = c; Invalidate(); }
  void SetDisabledTextColor(DWORD c) { m_dwDisabledTextColor = c; Invalidate(); }
  bool IsShowText() const { return m_bShowText; }
  const DuiLib::CDuiString& GetShadowImage() const { return m_sShadowImage; }
  const DuiLib::CDuiString& GetPillarImage() const { return m_sPillarImage; }
  int GetPillarImageWidth() const { return m_nPillarImageWidth; }
  int GetShadowImageHeight() const { return m_nShadowImageHeight; }
  bool IsShowHtml() const { return m_bShowHtml; }
  int GetFont() const { return m_iFont; }

  // Geometry of the last paint, for tests: the pie's square and each column.
  RECT LastPieRect() const { return m_rcLastPie; }
  const std::vector<RECT>& LastColumns() const { return m_lastColumns; }

 private:
  DWORD LegendColor() const;

  std::vector<ChartItem> m_items;
  int m_view = kPie;
  DuiLib::CDuiString m_sShadowImage;
  int m_nShadowImageHeight = 0;
  DuiLib::CDuiString m_sPillarImage;
  int m_nPillarImageWidth = 0;
  DWORD m_dwTextColor = 0;
  DWORD m_dwDisabledTextColor = 0;
  bool m_bShowHtml = false;
  bool m_bShowText = true;
  int m_iFont = -1;
  RECT m_rcLastPie{};
  std::vector<RECT> m_lastColumns;
};

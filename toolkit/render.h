// Drawing for controls: colour fills, lines, frames, text, skin images, ellipses and
// anti-aliased Bezier curves. A paint pass hands each control an HDC, the toolkit's
// paint context (a QPainter already clipped to the control). Custom controls draw
// through these functions and never need Qt themselves.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/uidefs.h"

class QPainter;

namespace DuiLib {

class UIRenderContext {
 public:
  explicit UIRenderContext(QPainter* p) : painter_(p) {}
  QPainter* Painter() const { return painter_; }

 private:
  QPainter* painter_;
};
using HDC = UIRenderContext*;

class CPaintManagerUI;

// Decoded image in the image cache (premultiplied ARGB32 in a QImage inside).
struct TImageInfo {
  int nX = 0;  // width
  int nY = 0;  // height
  bool bAlpha = false;
  CDuiString sResType;
  DWORD dwMask = 0;
  int nScale = 100;  // the scale this bitmap was made for (a "@150" variant has 150)
  std::shared_ptr<void> image;  // QImage
};

// A parsed image description: "file='a.png' source='0,0,10,10' dest='..' corner='..'
// fade='200' mask='#FFFF00FF' res='..' restype='..'"; a bare text is a file name.
struct TDrawInfo {
  CDuiString sName;
  CDuiString sResType;
  RECT rcDest{};
  bool bDest = false;
  RECT rcSource{};
  bool bSource = false;
  RECT rcCorner{};
  DWORD dwMask = 0;
  int uFade = 255;
  bool bHole = false;
  bool bTiledX = false;
  bool bTiledY = false;
  static TDrawInfo Parse(DuiStr desc);
};

class CRenderEngine {
 public:
  // Colours are AARRGGBB; a colour with alpha 0 draws nothing.
  static void DrawColor(HDC hDC, const RECT& rc, DWORD color);
  static void DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical);
  // A line from (left, top) to (right, bottom); nSize 0 is the thinnest pen.
  static void DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
  static void DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle = PS_SOLID);
  static void DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor);
  static void FillRoundRect(HDC hDC, const RECT& rc, int width, int height, DWORD color);
  // Pie or ellipse in the rectangle: angles in degrees, clockwise from the positive x axis.
  static void FillPie(HDC hDC, const RECT& rc, float startDeg, float sweepDeg, DWORD color, bool antialias);
  static void FillEllipse(HDC hDC, const RECT& rc, DWORD color, bool antialias);
  // Cubic Bezier segments through pts (count must be 3k+1); false when rejected.
  static bool DrawBeziers(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias);
  static bool DrawPolyline(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias);
  // Text with DT_* style flags; iFont is an index of the manager's font table (-1 default).
  // With DT_CALCRECT the rectangle is set to the text's extent and nothing is drawn.
  static void DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, DuiStr text, DWORD dwTextColor,
                       int iFont, UINT uStyle);
  static SIZE GetTextSize(CPaintManagerUI* pManager, DuiStr text, int iFont, UINT uStyle);
  // Draws an image description over rcItem clipped to rcPaint; false when nothing drew.
  static bool DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                              DuiStr desc, DuiStr modify = {});
  static bool DrawImageInfo(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                            const TDrawInfo& info);
  // Paint caches: parsed image descriptions, skin images already stretched to the size they
  // are drawn at, and painting a dirty region piece by piece. They give the same pixels as
  // drawing without them; on unless switched off (to compare the two).
  static void SetCaching(bool on);
  static bool CachingEnabled();
  // Drops what the caches hold (they also drop entries of their own accord when full).
  static void ClearCaches();
};

}  // namespace DuiLib

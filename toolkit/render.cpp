/*
 * Draws colours, lines, frames, curves, text and skin images through the QPainter behind an HDC.
 * Functions that change pen, brush, font or clip do so between save and restore, because one
 * painter serves many draw calls. An image description goes from DrawImageString through
 * ParseCached to DrawImageInfo, which turns it into up to nine source and destination pieces and
 * paints them directly or through a stretched copy. The two caches, parsed descriptions and
 * stretched images, each have their own mutex and share one on/off flag.
 */
#include "toolkit/render.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>

#include "platform/wstr.h"
#include "toolkit/manager.h"
#include "toolkit/resources.h"

namespace DuiLib {

namespace {
QColor ToQColor(DWORD c) {
  return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF),
                static_cast<int>((c >> 24) & 0xFF));
}
// RECT's right and bottom are exclusive and QRect takes a size, so {10, 10, 30, 20} becomes 20 by
// 10 at (10, 10).
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
QString ToQString(DuiStr s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

// Reads `key='value'` pairs (either quote) from an image description.
bool NextPair(DuiStr s, size_t& pos, DuiStr& key, DuiStr& value) {
  while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\t' || s[pos] == u'\r' || s[pos] == u'\n')) ++pos;
  if (pos >= s.size()) return false;
  size_t k0 = pos;
  while (pos < s.size() && s[pos] != u'=' && s[pos] != u' ') ++pos;
  key = s.substr(k0, pos - k0);
  while (pos < s.size() && s[pos] == u' ') ++pos;
  // A key without '=' or a value without an opening quote ends the whole parse: pairs read before
  // it count, those after it are lost.
  if (pos >= s.size() || s[pos] != u'=') return false;
  ++pos;
  while (pos < s.size() && s[pos] == u' ') ++pos;
  if (pos >= s.size()) return false;
  char16_t q = s[pos];
  if (q != u'\'' && q != u'"') return false;
  ++pos;
  size_t v0 = pos;
  while (pos < s.size() && s[pos] != q) ++pos;
  value = s.substr(v0, pos - v0);
  // Steps over the closing quote; when it is missing, the value is the rest of the text and the
  // pair still counts.
  if (pos < s.size()) ++pos;
  return true;
}
}  // namespace

TDrawInfo TDrawInfo::Parse(DuiStr desc) {
  TDrawInfo info;
  // A file name that itself contains '=' has to be given as file='..', since here it would be read
  // as pairs.
  if (desc.find(u'=') == DuiStr::npos) {
    info.sName = CDuiString(desc);
    return info;
  }
  size_t pos = 0;
  DuiStr k, v;
  while (NextPair(desc, pos, k, v)) {
    if (k == u"file" || k == u"res") info.sName = CDuiString(v);
    else if (k == u"restype") info.sResType = CDuiString(v);
    else if (k == u"dest") {
      // An all-zero destination (as written by code that formats every field) means the
      // whole control, like no destination at all.
      info.rcDest = attr::ToRect(v);
      info.bDest = !(info.rcDest == RECT{});
    }
    else if (k == u"source") { info.rcSource = attr::ToRect(v); info.bSource = true; }
    else if (k == u"corner") info.rcCorner = attr::ToRect(v);
    else if (k == u"mask") info.dwMask = attr::ToColor(v);
    else if (k == u"fade") info.uFade = attr::ToInt(v);
    else if (k == u"hole") info.bHole = attr::IsTrue(v);
    else if (k == u"xtiled") info.bTiledX = attr::IsTrue(v);
    else if (k == u"ytiled") info.bTiledY = attr::IsTrue(v);
  }
  return info;
}

void CRenderEngine::DrawColor(HDC hDC, const RECT& rc, DWORD color) {
  if (!hDC || (color >> 24) == 0 || IsRectEmpty(rc)) return;
  hDC->Painter()->fillRect(ToQRect(rc), ToQColor(color));
}

void CRenderEngine::DrawGradient(HDC hDC, const RECT& rc, DWORD dwFirst, DWORD dwSecond, bool bVertical) {
  if (!hDC || IsRectEmpty(rc)) return;
  QLinearGradient g(rc.left, rc.top, bVertical ? rc.left : rc.right, bVertical ? rc.bottom : rc.top);
  g.setColorAt(0, ToQColor(dwFirst));
  g.setColorAt(1, ToQColor(dwSecond));
  hDC->Painter()->fillRect(ToQRect(rc), g);
}

namespace {
QPen MakePen(int nSize, DWORD color, int nStyle) {
  // A pen colour with alpha 0 is made opaque: 0x00FF0000 is drawn as 0xFFFF0000.
  QPen pen(ToQColor(color | ((color >> 24) == 0 ? 0xFF000000u : 0u)));
  pen.setWidth(nSize <= 0 ? 0 : nSize);
  // Flat caps end the stroke at its end points; Qt's default square cap would run half the pen
  // width past them.
  pen.setCapStyle(Qt::FlatCap);
  if (nStyle == PS_DOT) pen.setStyle(Qt::DotLine);
  else if (nStyle == PS_DASH) pen.setStyle(Qt::DashLine);
  return pen;
}
}  // namespace

void CRenderEngine::DrawLine(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle) {
  if (!hDC) return;
  QPainter* p = hDC->Painter();
  p->save();
  p->setPen(MakePen(nSize, dwPenColor, nStyle));
  p->drawLine(rc.left, rc.top, rc.right, rc.bottom);
  p->restore();
}

void CRenderEngine::DrawRect(HDC hDC, const RECT& rc, int nSize, DWORD dwPenColor, int nStyle) {
  if (!hDC || IsRectEmpty(rc)) return;
  QPainter* p = hDC->Painter();
  p->save();
  QPen pen = MakePen(nSize, dwPenColor, nStyle);
  pen.setJoinStyle(Qt::MiterJoin);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  // A stroke is centred on its path, so the path is inset by half the pen: for a 10 by 10
  // rectangle and nSize 2 it starts at (1, 1) and measures 8 by 8, and the ink covers 0 to 10.
  // Size 0 is inset as one pixel.
  int w = std::max(1, nSize);
  // Keep the frame inside the rectangle, as a GDI inside-frame pen does.
  QRectF r(rc.left + w / 2.0, rc.top + w / 2.0, rc.right - rc.left - w, rc.bottom - rc.top - w);
  p->drawRect(r);
  p->restore();
}

void CRenderEngine::DrawRoundRect(HDC hDC, const RECT& rc, int nSize, int width, int height, DWORD dwPenColor) {
  if (!hDC || IsRectEmpty(rc)) return;
  QPainter* p = hDC->Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(MakePen(std::max(1, nSize), dwPenColor, PS_SOLID));
  p->setBrush(Qt::NoBrush);
  int w = std::max(1, nSize);
  QRectF r(rc.left + w / 2.0, rc.top + w / 2.0, rc.right - rc.left - w, rc.bottom - rc.top - w);
  p->drawRoundedRect(r, width / 2.0, height / 2.0);
  p->restore();
}

void CRenderEngine::FillRoundRect(HDC hDC, const RECT& rc, int width, int height, DWORD color) {
  if (!hDC || IsRectEmpty(rc) || (color >> 24) == 0) return;
  QPainter* p = hDC->Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, true);
  p->setPen(Qt::NoPen);
  p->setBrush(ToQColor(color));
  p->drawRoundedRect(ToQRect(rc), width / 2.0, height / 2.0);
  p->restore();
}

void CRenderEngine::FillPie(HDC hDC, const RECT& rc, float startDeg, float sweepDeg, DWORD color, bool antialias) {
  if (!hDC || IsRectEmpty(rc) || sweepDeg == 0.0f) return;
  QPainter* p = hDC->Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, antialias);
  p->setPen(Qt::NoPen);
  p->setBrush(ToQColor(color));
  // Qt angles run counter-clockwise in 1/16 degree; ours run clockwise.
  p->drawPie(ToQRect(rc), static_cast<int>(std::lround(-startDeg * 16)), static_cast<int>(std::lround(-sweepDeg * 16)));
  p->restore();
}

void CRenderEngine::FillEllipse(HDC hDC, const RECT& rc, DWORD color, bool antialias) {
  if (!hDC || IsRectEmpty(rc)) return;
  QPainter* p = hDC->Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, antialias);
  p->setPen(Qt::NoPen);
  p->setBrush(ToQColor(color));
  p->drawEllipse(ToQRect(rc));
  p->restore();
}

bool CRenderEngine::DrawBeziers(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias) {
  // One start point and three more for each segment: 7 points make two segments, 6 are rejected.
  if (!hDC || !pts || count < 4 || (count - 1) % 3 != 0) return false;
  QPainterPath path(QPointF(pts[0].x, pts[0].y));
  for (int i = 1; i + 2 < count; i += 3)
    path.cubicTo(QPointF(pts[i].x, pts[i].y), QPointF(pts[i + 1].x, pts[i + 1].y), QPointF(pts[i + 2].x, pts[i + 2].y));
  QPainter* p = hDC->Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, antialias);
  QPen pen(ToQColor(color));
  pen.setWidthF(width);
  p->setPen(pen);
  p->setBrush(Qt::NoBrush);
  p->drawPath(path);
  p->restore();
  return true;
}

bool CRenderEngine::DrawPolyline(HDC hDC, const POINT* pts, int count, DWORD color, float width, bool antialias) {
  if (!hDC || !pts || count < 2) return false;
  QPolygonF poly;
  poly.reserve(count);
  for (int i = 0; i < count; ++i) poly << QPointF(pts[i].x, pts[i].y);
  QPainter* p = hDC->Painter();
  p->save();
  p->setRenderHint(QPainter::Antialiasing, antialias);
  QPen pen(ToQColor(color));
  pen.setWidthF(width);
  p->setPen(pen);
  p->drawPolyline(poly);
  p->restore();
  return true;
}

namespace {
// Left and top are the fallbacks when no other flag is set, and centre wins over right. Unlike
// GDI, vertical alignment works without DT_SINGLELINE, so a wrapped block can be centred too.
int QtAlign(UINT uStyle) {
  int f = 0;
  if (uStyle & DT_CENTER) f |= Qt::AlignHCenter;
  else if (uStyle & DT_RIGHT) f |= Qt::AlignRight;
  else f |= Qt::AlignLeft;
  if (uStyle & DT_VCENTER) f |= Qt::AlignVCenter;
  else if (uStyle & DT_BOTTOM) f |= Qt::AlignBottom;
  else f |= Qt::AlignTop;
  if (uStyle & DT_WORDBREAK) f |= Qt::TextWordWrap;
  if (uStyle & DT_SINGLELINE) f |= Qt::TextSingleLine;
  return f;
}
}  // namespace

SIZE CRenderEngine::GetTextSize(CPaintManagerUI* pManager, DuiStr text, int iFont, UINT uStyle) {
  QFont font = pManager ? pManager->GetQFont(iFont) : QFont();
  QFontMetrics fm(font);
  QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), QtAlign(uStyle & ~(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)),
                            ToQString(text));
  return SIZE{r.width(), std::max(r.height(), fm.height())};
}

void CRenderEngine::DrawText(HDC hDC, CPaintManagerUI* pManager, RECT& rc, DuiStr text, DWORD dwTextColor,
                             int iFont, UINT uStyle) {
  QFont font = pManager ? pManager->GetQFont(iFont) : QFont();
  QString s = ToQString(text);
  if (!(uStyle & DT_NOPREFIX)) {
    // '&' marks a mnemonic: "&&" is one ampersand, a single one is dropped.
    QString t;
    for (int i = 0; i < s.size(); ++i) {
      // The character after an ampersand is copied without a test, which turns a pair into one; an
      // ampersand at the very end is kept.
      if (s[i] == u'&' && i + 1 < s.size()) ++i;
      t += s[i];
    }
    s = t;
  }
  // Measuring comes before the check of hDC, so it works with a null context, and after the
  // mnemonics are dropped, so the extent fits what is drawn.
  if (uStyle & DT_CALCRECT) {
    QFontMetrics fm(font);
    int w = (uStyle & DT_WORDBREAK) ? std::max(1, static_cast<int>(rc.right - rc.left)) : 100000;
    QRect r = fm.boundingRect(QRect(0, 0, w, 100000), QtAlign(uStyle) & ~(Qt::AlignVCenter | Qt::AlignBottom), s);
    rc.right = rc.left + r.width();
    rc.bottom = rc.top + std::max(r.height(), fm.height());
    return;
  }
  if (!hDC || IsRectEmpty(rc) || s.isEmpty()) return;
  QPainter* p = hDC->Painter();
  p->save();
  p->setFont(font);
  if ((dwTextColor >> 24) == 0) dwTextColor |= 0xFF000000;
  p->setPen(ToQColor(dwTextColor));
  QRect r = ToQRect(rc);
  if (uStyle & DT_END_ELLIPSIS) {
    QFontMetrics fm(font);
    if (!(uStyle & DT_WORDBREAK)) s = fm.elidedText(s, Qt::ElideRight, r.width());
  }
  p->setClipRect(r, Qt::IntersectClip);
  p->drawText(r, QtAlign(uStyle), s);
  p->restore();
}

namespace {
std::atomic<bool> g_caching{true};

// Parsed image descriptions: controls hand the same few strings over on every paint.
struct ParseCache {
  std::mutex mu;
  std::unordered_map<std::u16string, TDrawInfo> map;
  static constexpr size_t kMax = 2048;
};
ParseCache& Parsed() {
  static ParseCache c;
  return c;
}

TDrawInfo ParseCached(DuiStr desc) {
  if (!g_caching.load(std::memory_order_relaxed)) return TDrawInfo::Parse(desc);
  ParseCache& c = Parsed();
  std::u16string key(desc);
  {
    std::lock_guard<std::mutex> lock(c.mu);
    auto it = c.map.find(key);
    if (it != c.map.end()) return it->second;
  }
  // Parsing runs outside the lock. Two threads may both miss and parse the same text; emplace
  // keeps the first result, and both are equal.
  TDrawInfo info = TDrawInfo::Parse(desc);
  std::lock_guard<std::mutex> lock(c.mu);
  // A full map is emptied whole, which needs no record of use; strings still painted come back on
  // the next call.
  if (c.map.size() >= ParseCache::kMax) c.map.clear();
  c.map.emplace(std::move(key), info);
  return info;
}

// Skin images drawn stretched (a nine-slice frame, a bitmap at another scale) are kept as
// drawn, at the size of their destination, and copied 1:1 afterwards. An entry is made by
// the same draw calls on a transparent image, so the copy composes to the same pixels.
// It is keyed by the decoded image's identity (a reloaded or replaced image has a new
// one), the source part, the destination size and the slicing, so a change of text,
// language, scale, state or size picks another entry.
struct StretchKey {
  qint64 image;
  LONG src[4];
  int w, h;
  // Four source insets, then four destination insets; both are needed because the two are scaled
  // separately.
  LONG corner[8];
  bool hole;
  bool operator<(const StretchKey& o) const {
    // Each field must appear on both sides in the same order. One left out would make different
    // pictures compare equal and share an entry.
    return std::tie(image, src[0], src[1], src[2], src[3], w, h, corner[0], corner[1], corner[2], corner[3],
                    corner[4], corner[5], corner[6], corner[7], hole) <
           std::tie(o.image, o.src[0], o.src[1], o.src[2], o.src[3], o.w, o.h, o.corner[0], o.corner[1],
                    o.corner[2], o.corner[3], o.corner[4], o.corner[5], o.corner[6], o.corner[7], o.hole);
  }
};
struct StretchCache {
  std::mutex mu;
  std::map<StretchKey, QImage> map;
  // Sum of sizeInBytes over the images in map; both change together under mu.
  size_t bytes = 0;
  static constexpr size_t kMaxBytes = 24u << 20;
};
StretchCache& Stretched() {
  static StretchCache c;
  return c;
}
}  // namespace

// Switching off only bypasses the caches. Entries stay and serve again once it is on, unless
// ClearCaches drops them.
void CRenderEngine::SetCaching(bool on) { g_caching.store(on); }
bool CRenderEngine::CachingEnabled() { return g_caching.load(std::memory_order_relaxed); }

void CRenderEngine::ClearCaches() {
  {
    std::lock_guard<std::mutex> lock(Parsed().mu);
    Parsed().map.clear();
  }
  std::lock_guard<std::mutex> lock(Stretched().mu);
  Stretched().map.clear();
  Stretched().bytes = 0;
}

bool CRenderEngine::DrawImageString(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                                    DuiStr desc, DuiStr modify) {
  if (desc.empty()) return false;
  // This is a copy, so the changes from modify do not reach the cached entry.
  TDrawInfo info = ParseCached(desc);
  if (!modify.empty()) {
    TDrawInfo mod = ParseCached(modify);
    // A modify text without '=' does not rename the image, though Parse puts it in sName. Apart
    // from the name, only dest and source are taken over; fade, mask and corners stay those of
    // desc.
    if (!mod.sName.empty() && modify.find(u'=') != DuiStr::npos) info.sName = mod.sName;
    if (mod.bDest) { info.rcDest = mod.rcDest; info.bDest = true; }
    if (mod.bSource) { info.rcSource = mod.rcSource; info.bSource = true; }
  }
  return DrawImageInfo(hDC, pManager, rcItem, rcPaint, info);
}

bool CRenderEngine::DrawImageInfo(HDC hDC, CPaintManagerUI* pManager, const RECT& rcItem, const RECT& rcPaint,
                                  const TDrawInfo& info) {
  if (!hDC || info.sName.empty()) return false;
  int scale = pManager ? pManager->GetDPIObj()->GetScale() : 100;
  const TImageInfo* img = CImageCache::GetInstance()->GetImage(info.sName, info.sResType, info.dwMask, scale);
  if (!img) return false;
  const QImage& qi = *static_cast<const QImage*>(img->image.get());
  // Descriptions count in pixels of the 100 % bitmap: with a variant made for 150, 10 becomes 15.
  // The 64-bit product avoids overflow.
  auto srcScale = [&](LONG v) { return static_cast<LONG>(static_cast<long long>(v) * img->nScale / 100); };
  RECT src = info.bSource ? RECT{srcScale(info.rcSource.left), srcScale(info.rcSource.top),
                                 srcScale(info.rcSource.right), srcScale(info.rcSource.bottom)}
                          : RECT{0, 0, img->nX, img->nY};
  src.right = std::min<LONG>(src.right, img->nX);
  src.bottom = std::min<LONG>(src.bottom, img->nY);
  if (IsRectEmpty(src)) return false;
  auto dscale = [&](LONG v) { return static_cast<LONG>(static_cast<long long>(v) * scale / 100); };
  RECT dst = rcItem;
  if (info.bDest) {
    // dest is relative to the control's top left corner and follows the manager's scale: at 125,
    // 10 becomes 12.
    dst = RECT{rcItem.left + dscale(info.rcDest.left), rcItem.top + dscale(info.rcDest.top),
               rcItem.left + dscale(info.rcDest.right), rcItem.top + dscale(info.rcDest.bottom)};
    // Only the destination is cut here, not the source, so a picture too large for the control is
    // squeezed rather than cropped.
    dst.right = std::min(dst.right, rcItem.right);
    dst.bottom = std::min(dst.bottom, rcItem.bottom);
  }
  RECT clip;
  // A picture outside the painted area counts as success; false is for a null context or a missing
  // name, image or source area.
  if (!IntersectRect(&clip, dst, rcPaint)) return true;
  // The draw calls (destination, image, source) of the picture, plain or nine-slice.
  struct Piece {
    QRect d, s;
  };
  Piece pieces[9];
  int count = 0;
  bool stretched = false;
  const RECT& c = info.rcCorner;
  auto add = [&](const QRect& d, const QRect& s) {
    // Drops empty columns and rows, as from a corner inset of 0, and negative middles, when the
    // destination is smaller than its two corners together.
    if (d.width() <= 0 || d.height() <= 0 || s.width() <= 0 || s.height() <= 0) return;
    pieces[count++] = Piece{d, s};
    stretched = stretched || d.size() != s.size();
  };
  LONG sl = 0, st = 0, sr = 0, sb = 0, dl = 0, dt = 0, dr = 0, db = 0;
  if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
    pieces[count++] = Piece{ToQRect(dst), ToQRect(src)};
    stretched = pieces[0].d.size() != pieces[0].s.size();
  } else {
    // Nine-slice: corners keep their size (scaled), edges and middle stretch.
    sl = srcScale(c.left), st = srcScale(c.top), sr = srcScale(c.right), sb = srcScale(c.bottom);
    dl = dscale(c.left), dt = dscale(c.top), dr = dscale(c.right), db = dscale(c.bottom);
    // The four bounds make three columns. With a 30 pixel source, insets of 10 and a 100 pixel
    // destination at scale 100, sx is 0, 10, 20, 30 and dx is 0, 10, 90, 100, so the middle 10
    // pixels stretch to 80.
    LONG sx[4] = {src.left, src.left + sl, src.right - sr, src.right};
    LONG sy[4] = {src.top, src.top + st, src.bottom - sb, src.bottom};
    LONG dx[4] = {dst.left, dst.left + dl, dst.right - dr, dst.right};
    LONG dy[4] = {dst.top, dst.top + dt, dst.bottom - db, dst.bottom};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        if (info.bHole && i == 1 && j == 1) continue;
        add(QRect(dx[i], dy[j], dx[i + 1] - dx[i], dy[j + 1] - dy[j]),
            QRect(sx[i], sy[j], sx[i + 1] - sx[i], sy[j + 1] - sy[j]));
      }
  }
  QPainter* p = hDC->Painter();
  const QRect whole = ToQRect(dst);
  // A copy matches direct drawing only if its pixels map 1:1 to the device, so scaled or rotated
  // painters take the direct path.
  if (stretched && CachingEnabled() && !whole.isEmpty() && p->deviceTransform().type() <= QTransform::TxTranslate) {
    StretchKey key{qi.cacheKey(), {src.left, src.top, src.right, src.bottom}, whole.width(), whole.height(),
                   {sl, st, sr, sb, dl, dt, dr, db}, info.bHole};
    StretchCache& cache = Stretched();
    QImage drawn;
    {
      std::lock_guard<std::mutex> lock(cache.mu);
      auto it = cache.map.find(key);
      // QImage shares its pixels by reference count, so this copy is cheap and stays valid if the
      // cache is cleared after the lock is released.
      if (it != cache.map.end()) drawn = it->second;
    }
    if (drawn.isNull()) {
      drawn = QImage(whole.size(), QImage::Format_ARGB32_Premultiplied);
      drawn.fill(Qt::transparent);
      QPainter q(&drawn);
      q.setRenderHint(QPainter::SmoothPixmapTransform, true);
      // Moves the destination's top left corner to pixel (0, 0). The whole picture is drawn, not
      // just the clip, as later paints may show other parts.
      q.translate(-whole.left(), -whole.top());
      for (int i = 0; i < count; ++i) q.drawImage(pieces[i].d, qi, pieces[i].s);
      q.end();
      std::lock_guard<std::mutex> lock(cache.mu);
      const size_t size = static_cast<size_t>(drawn.sizeInBytes());
      if (cache.bytes + size > StretchCache::kMaxBytes) {
        cache.map.clear();
        cache.bytes = 0;
      }
      // Another thread may have stored the same key meanwhile; then emplace inserts nothing and
      // the bytes are not counted twice.
      if (cache.map.emplace(key, drawn).second) cache.bytes += size;
    }
    const QRect part = ToQRect(clip);
    p->save();
    if (info.uFade < 255) p->setOpacity(std::max(0, info.uFade) / 255.0);
    // With the picture at (100, 50) and a clip starting at (110, 60), the copy is read from (10,
    // 10). No clip needs setting, since part already lies within it.
    p->drawImage(part.topLeft(), drawn, part.translated(-whole.topLeft()));
    p->restore();
    return true;
  }
  p->save();
  // The pieces are drawn whole and cut by the clip; cutting the rectangles instead would change
  // how the pixels are scaled.
  p->setClipRect(ToQRect(clip), Qt::IntersectClip);
  p->setRenderHint(QPainter::SmoothPixmapTransform, true);
  if (info.uFade < 255) p->setOpacity(std::max(0, info.uFade) / 255.0);
  for (int i = 0; i < count; ++i) p->drawImage(pieces[i].d, qi, pieces[i].s);
  p->restore();
  return true;
}

}  // namespace DuiLib

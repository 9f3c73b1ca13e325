// Draws the skin's theme images (button, option, check, slider, edit, progress, window
// and menu parts) at 100 % and at every scale the DPI ladder picks. Each image is drawn
// from its 100 % geometry multiplied by the scale, so strokes and corners stay crisp;
// "name.png" is the 100 % image and "name@<scale>.png" a variant.
//
//   skinart <output folder>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The palette of the dark theme.
const QColor kWindow("#1b1e24");
// These colours are shared by the helpers and by entries in Catalogue, so changing one recolours
// every image that names it. Shades written as literals in the table do not follow.
const QColor kPanel("#252a33");
// The slider tracks spell this same value out as a literal, so a change here does not reach them.
const QColor kBorder("#343a46");
const QColor kText("#e4e7eb");
const QColor kTextDim("#9aa3ae");
const QColor kAccent("#19b3c7");
const QColor kRed("#e5484d");

// Percentages; main draws every catalogue entry once for each value. The entry 100 is the one
// saved under the plain name, so dropping it would leave the skin without its unsuffixed images.
const int kScales[] = {80, 100, 150, 200, 300};

// What a draw function gets for one image at one scale. w and h are already rounded to whole
// pixels, while px() returns an unrounded value, so shapes take their outer extent from w and h
// and use px() for insets, radii and strokes. The painter is only borrowed and must outlive the
// Canvas.
struct Canvas {
  QPainter& p;
  double s;  // scale factor (1.0 at 100 %)
  int w, h;  // pixel size
  double px(double v) const { return v * s; }
  // Stroke width of a 1-unit line: whole pixels so it stays sharp.
  double line() const { return std::max(1.0, std::round(s)); }
};

using Draw = std::function<void(Canvas&)>;

// One image of the skin. draw runs once per scale on a fresh transparent image, so it has to take
// all its sizes from the Canvas and keep nothing between calls.
struct Art {
  const char* name;  // path inside the skin, without ".png"
  int w, h;          // size at 100 %
  Draw draw;
};

// radius and inset are in 100 % units and are scaled here. The painter keeps the pen and brush set
// here, so whatever is drawn on top must set its own.
void Box(Canvas& c, const QColor& fill, const QColor& border, double radius, double inset = 0) {
  const double lw = c.line();
  // A stroke is centred on its path, so the rectangle moves in by half the line width to keep the
  // outline inside the image. For a 24 x 24 button at 150 %, w is 36 and lw is 2, so i is 1 and
  // the rectangle 34 x 34: the left stroke covers pixels 0 to 2 exactly.
  const double i = c.px(inset) + lw / 2.0;
  QRectF r(i, i, c.w - 2 * i, c.h - 2 * i);
  // A border with alpha 0 means no outline. The rectangle keeps its half-line margin in that case
  // too.
  c.p.setPen(border.alpha() ? QPen(border, lw) : Qt::NoPen);
  c.p.setBrush(fill);
  c.p.drawRoundedRect(r, c.px(radius), c.px(radius));
}

// Unlike the other helpers, this takes area and width in pixels, so the caller scales them first.
// The corner points are fractions of area: for the 16 x 16 check box at 100 %, area is (2, 2, 12,
// 12) and the tick runs from (4.16, 8.24) through (7.04, 11.12) to (12.08, 5.12).
void Tick(Canvas& c, const QColor& color, QRectF area, double width) {
  QPainterPath path;
  path.moveTo(area.left() + area.width() * 0.18, area.top() + area.height() * 0.52);
  path.lineTo(area.left() + area.width() * 0.42, area.top() + area.height() * 0.76);
  path.lineTo(area.left() + area.width() * 0.84, area.top() + area.height() * 0.26);
  // drawPath fills an open path as if it were closed, and Box leaves its fill brush on the
  // painter, so without this the angle of the tick would be filled in.
  c.p.setBrush(Qt::NoBrush);
  c.p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  c.p.drawPath(path);
}

// size is the width and height of the cross in 100 % units. With size 9 on the 28 x 28 button at
// 200 %, the centre is 28 and d is 9, so both strokes run between 19 and 37.
void Cross(Canvas& c, const QColor& color, double size) {
  const double cx = c.w / 2.0, cy = c.h / 2.0, d = c.px(size) / 2.0;
  c.p.setPen(QPen(color, std::max(1.0, c.px(1.4)), Qt::SolidLine, Qt::RoundCap));
  c.p.drawLine(QPointF(cx - d, cy - d), QPointF(cx + d, cy + d));
  c.p.drawLine(QPointF(cx - d, cy + d), QPointF(cx + d, cy - d));
}

// Centred in the image, twice as wide as it is high: at 100 % on 12 x 12 it goes from (2.5, 4.25)
// down to (6, 7.75) and up to (9.5, 4.25).
void Chevron(Canvas& c, const QColor& color) {
  const double cx = c.w / 2.0, cy = c.h / 2.0, d = c.px(3.5);
  QPainterPath path;
  path.moveTo(cx - d, cy - d / 2);
  path.lineTo(cx, cy + d / 2);
  path.lineTo(cx + d, cy - d / 2);
  c.p.setBrush(Qt::NoBrush);
  c.p.setPen(QPen(color, std::max(1.0, c.px(1.5)), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  c.p.drawPath(path);
}

void Thumb(Canvas& c, const QColor& ring, const QColor& fill) {
  const double lw = std::max(1.0, c.px(2));
  // Leaves one unit clear around the ring, plus half the stroke, because the pen is centred on the
  // ellipse. At 100 % a 14 x 14 thumb gives a 10 x 10 ellipse at (2, 2), whose 2-pixel ring
  // reaches from 1 to 13.
  QRectF r(lw / 2 + c.px(1), lw / 2 + c.px(1), c.w - lw - c.px(2), c.h - lw - c.px(2));
  c.p.setPen(QPen(ring, lw));
  c.p.setBrush(fill);
  c.p.drawEllipse(r);
}

void Busy(Canvas& c) {
  c.p.setPen(Qt::NoPen);
  const double r = c.px(14), dot = c.px(3.2);
  for (int i = 0; i < 10; ++i) {
    // Ten dots 36 degrees apart. Subtracting a quarter turn puts the first at the top, and since y
    // grows downwards the rest follow clockwise.
    const double a = i * 2 * M_PI / 10 - M_PI / 2;
    QColor col = kAccent;
    // Opacity climbs from 0.235 for the first dot to 1.0 for the last, which sits just before the
    // top, so the ring reads as a clockwise trail.
    col.setAlphaF(0.15 + 0.85 * (i + 1) / 10.0);
    c.p.setBrush(col);
    c.p.drawEllipse(QPointF(c.w / 2.0 + r * std::cos(a), c.h / 2.0 + r * std::sin(a)), dot, dot);
  }
}

void Logo(Canvas& c) {
  // Six equaliser bars of rising and falling height on a rounded accent tile.
  Box(c, QColor("#14343b"), kAccent, 10);
  const double heights[] = {0.35, 0.6, 0.85, 0.7, 0.5, 0.3};
  const double bw = c.w * 0.085, gap = c.w * 0.045;
  // In fractions of the width this is 0.51 + 0.225 = 0.735, which leaves an equal margin of 0.1325
  // on each side. A different number of bars needs this line, the array and the loop changed
  // together.
  const double total = 6 * bw + 5 * gap;
  double x = (c.w - total) / 2;
  // Box has left its accent pen set, which would otherwise outline every bar.
  c.p.setPen(Qt::NoPen);
  for (int i = 0; i < 6; ++i) {
    const double bh = c.h * 0.62 * heights[i];
    // All bars stand on one baseline at 0.81 of the height and grow upwards. The tallest takes
    // 0.62 * 0.85 = 0.527 of the height, so its top is at 0.283.
    QRectF bar(x, c.h * 0.81 - bh, bw, bh);
    // The third bar, the tallest, is picked out in the text colour.
    c.p.setBrush(i == 2 ? kText : kAccent);
    c.p.drawRoundedRect(bar, bw / 2, bw / 2);
    x += bw + gap;
  }
}

// The table that main walks; a new image needs only a new entry. Names must be unique, since a
// repeated one would overwrite the file written for the earlier entry. Within an entry, later
// calls paint over earlier ones.
std::vector<Art> Catalogue() {
  return {
      // Plain buttons (nine-slice, corner 4).
      {"img/btn_normal", 24, 24, [](Canvas& c) { Box(c, QColor("#2c323d"), QColor("#3d4452"), 3.5); }},
      {"img/btn_hot", 24, 24, [](Canvas& c) { Box(c, QColor("#353c49"), QColor("#4b5466"), 3.5); }},
      {"img/btn_pushed", 24, 24, [](Canvas& c) { Box(c, QColor("#20252d"), kAccent, 3.5); }},
      {"img/btn_disabled", 24, 24, [](Canvas& c) { Box(c, QColor("#22262d"), QColor("#2d323b"), 3.5); }},
      // Accent (default action) buttons.
      {"img/btn_accent_normal", 24, 24, [](Canvas& c) { Box(c, QColor("#168fa0"), kAccent, 3.5); }},
      {"img/btn_accent_hot", 24, 24, [](Canvas& c) { Box(c, QColor("#1aa2b5"), QColor("#3fd0e2"), 3.5); }},
      {"img/btn_accent_pushed", 24, 24, [](Canvas& c) { Box(c, QColor("#11707d"), kAccent, 3.5); }},
      {"img/btn_accent_disabled", 24, 24, [](Canvas& c) { Box(c, QColor("#233c41"), QColor("#2a4a50"), 3.5); }},
      // Option buttons (selected = accent outline on a tinted fill).
      {"img/opt_normal", 24, 24, [](Canvas& c) { Box(c, QColor("#2a2f39"), kBorder, 3.5); }},
      {"img/opt_hot", 24, 24, [](Canvas& c) { Box(c, QColor("#323845"), QColor("#4b5466"), 3.5); }},
      {"img/opt_selected", 24, 24, [](Canvas& c) { Box(c, QColor("#163f47"), kAccent, 3.5); }},
      {"img/opt_disabled", 24, 24, [](Canvas& c) { Box(c, QColor("#22262d"), QColor("#2b3039"), 3.5); }},
      // Mute toggles: red when selected.
      {"img/mute_selected", 24, 24, [](Canvas& c) { Box(c, QColor("#4a1f23"), kRed, 3.5); }},
      // Check boxes (16 x 16).
      {"img/check_normal", 16, 16, [](Canvas& c) { Box(c, QColor("#15181d"), QColor("#4b5466"), 3, 1); }},
      {"img/check_hot", 16, 16, [](Canvas& c) { Box(c, QColor("#1b1f26"), kAccent, 3, 1); }},
      {"img/check_selected", 16, 16, [](Canvas& c) {
         Box(c, kAccent, kAccent, 3, 1);
         // Two units of margin on each side keep the tick within the box, which is itself inset by
         // one unit.
         Tick(c, QColor("#0f1114"), QRectF(c.px(2), c.px(2), c.w - c.px(4), c.h - c.px(4)), std::max(1.0, c.px(2)));
       }},
      {"img/check_disabled", 16, 16, [](Canvas& c) { Box(c, QColor("#1d2027"), QColor("#2d323b"), 3, 1); }},
      {"img/check_selected_disabled", 16, 16, [](Canvas& c) {
         Box(c, QColor("#2a4a50"), QColor("#2a4a50"), 3, 1);
         Tick(c, QColor("#7d8a92"), QRectF(c.px(2), c.px(2), c.w - c.px(4), c.h - c.px(4)), std::max(1.0, c.px(2)));
       }},
      // Edits (nine-slice, corner 4).
      {"img/edit_normal", 24, 24, [](Canvas& c) { Box(c, QColor("#15181d"), kBorder, 3.5); }},
      {"img/edit_hot", 24, 24, [](Canvas& c) { Box(c, QColor("#171a20"), QColor("#4b5466"), 3.5); }},
      {"img/edit_focus", 24, 24, [](Canvas& c) { Box(c, QColor("#171a20"), kAccent, 3.5); }},
      {"img/edit_disabled", 24, 24, [](Canvas& c) { Box(c, QColor("#1e2127"), QColor("#2b3039"), 3.5); }},
      // Combo box face and arrow.
      {"img/combo_normal", 24, 24, [](Canvas& c) { Box(c, QColor("#2a2f39"), kBorder, 3.5); }},
      {"img/combo_hot", 24, 24, [](Canvas& c) { Box(c, QColor("#323845"), QColor("#4b5466"), 3.5); }},
      {"img/combo_pushed", 24, 24, [](Canvas& c) { Box(c, QColor("#20252d"), kAccent, 3.5); }},
      {"img/arrow_down", 12, 12, [](Canvas& c) { Chevron(c, kTextDim); }},
      // Sliders: tracks (nine-slice, corner 2) and the round thumb.
      {"img/slider_bar_h", 12, 4, [](Canvas& c) { Box(c, QColor("#343a46"), QColor(0, 0, 0, 0), 2); }},
      {"img/slider_fore_h", 12, 4, [](Canvas& c) { Box(c, kAccent, QColor(0, 0, 0, 0), 2); }},
      {"img/slider_bar_v", 4, 12, [](Canvas& c) { Box(c, QColor("#343a46"), QColor(0, 0, 0, 0), 2); }},
      {"img/slider_fore_v", 4, 12, [](Canvas& c) { Box(c, kAccent, QColor(0, 0, 0, 0), 2); }},
      {"img/thumb_normal", 14, 14, [](Canvas& c) { Thumb(c, kAccent, kText); }},
      {"img/thumb_hot", 14, 14, [](Canvas& c) { Thumb(c, QColor("#3fd0e2"), QColor("#ffffff")); }},
      {"img/thumb_pushed", 14, 14, [](Canvas& c) { Thumb(c, kAccent, kAccent); }},
      {"img/thumb_disabled", 14, 14, [](Canvas& c) { Thumb(c, QColor("#4b5466"), QColor("#5b6270")); }},
      // Progress bars (nine-slice, corner 3).
      {"img/progress_back", 12, 8, [](Canvas& c) { Box(c, QColor("#15181d"), kBorder, 3); }},
      {"img/progress_fore", 12, 8, [](Canvas& c) { Box(c, kAccent, kAccent, 3); }},
      // Window parts: dialog and panel frames (nine-slice, corner 8 / 4).
      {"img/dialog_bg", 32, 32, [](Canvas& c) { Box(c, kWindow, QColor("#3d4452"), 6); }},
      {"img/panel_bg", 24, 24, [](Canvas& c) { Box(c, kPanel, kBorder, 4); }},
      {"img/menu_bg", 24, 24, [](Canvas& c) { Box(c, QColor("#22262e"), QColor("#3d4452"), 4); }},
      {"img/menu_item_hot", 24, 24, [](Canvas& c) { Box(c, QColor("#163f47"), QColor(0, 0, 0, 0), 3); }},
      // Caption buttons (28 x 28).
      {"img/close_normal", 28, 28, [](Canvas& c) { Cross(c, kTextDim, 9); }},
      {"img/close_hot", 28, 28, [](Canvas& c) { Box(c, kRed, QColor(0, 0, 0, 0), 4, 2); Cross(c, QColor("#ffffff"), 9); }},
      {"img/close_pushed", 28, 28, [](Canvas& c) { Box(c, QColor("#b93a3e"), QColor(0, 0, 0, 0), 4, 2); Cross(c, QColor("#ffffff"), 9); }},
      {"img/min_normal", 28, 28, [](Canvas& c) {
         c.p.setPen(QPen(kTextDim, std::max(1.0, c.px(1.4)), Qt::SolidLine, Qt::RoundCap));
         // The dash is 9 units long, the same span as the cross on the close button.
         c.p.drawLine(QPointF(c.w / 2.0 - c.px(4.5), c.h / 2.0), QPointF(c.w / 2.0 + c.px(4.5), c.h / 2.0));
       }},
      {"img/min_hot", 28, 28, [](Canvas& c) {
         Box(c, QColor("#353c49"), QColor(0, 0, 0, 0), 4, 2);
         // Set after Box, which has just switched the pen off for its borderless fill; in the
         // other order no dash would appear.
         c.p.setPen(QPen(kText, std::max(1.0, c.px(1.4)), Qt::SolidLine, Qt::RoundCap));
         c.p.drawLine(QPointF(c.w / 2.0 - c.px(4.5), c.h / 2.0), QPointF(c.w / 2.0 + c.px(4.5), c.h / 2.0));
       }},
      // Status dots and the product mark.
      {"img/dot_on", 10, 10, [](Canvas& c) { c.p.setPen(Qt::NoPen); c.p.setBrush(kAccent); c.p.drawEllipse(QRectF(c.px(1), c.px(1), c.w - c.px(2), c.h - c.px(2))); }},
      {"img/dot_off", 10, 10, [](Canvas& c) { c.p.setPen(Qt::NoPen); c.p.setBrush(kRed); c.p.drawEllipse(QRectF(c.px(1), c.px(1), c.w - c.px(2), c.h - c.px(2))); }},
      {"img/logo", 48, 48, [](Canvas& c) { Logo(c); }},
      // The loading box's busy mark: a ring of dots fading round the circle.
      {"img/busy", 40, 40, [](Canvas& c) { Busy(c); }},
      // The tick that marks used speaker positions in the output menu.
      {"right", 18, 18, [](Canvas& c) { Tick(c, kAccent, QRectF(c.px(2), c.px(2), c.w - c.px(4), c.h - c.px(4)), std::max(1.0, c.px(2))); }},
  };
}

}  // namespace

// Returns 2 for wrong usage and 1 at the first image that cannot be saved, leaving those already
// written in place. No Qt application object is created: painting shapes into a QImage works
// without one, but drawing text would need it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skinart <output folder>\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  int written = 0;
  for (const Art& art : Catalogue()) {
    for (int scale : kScales) {
      const double s = scale / 100.0;
      // Rounds to the nearest pixel, so a 12 x 4 slider track at 80 % becomes 10 x 3. The lower
      // limit of 1 keeps a tiny image from ending up with no pixels.
      const int w = std::max(1, static_cast<int>(std::lround(art.w * s)));
      const int h = std::max(1, static_cast<int>(std::lround(art.h * s)));
      QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
      // A new QImage has undefined contents, and the drawings leave corners and margins untouched,
      // so the clearing must come first.
      img.fill(Qt::transparent);
      {
        // The inner block ends the painter before the image is saved, so that all drawing is
        // finished by then.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing, true);
        Canvas c{p, s, w, h};
        art.draw(c);
      }
      QString rel = QString::fromLatin1(art.name);
      if (scale != 100) rel += QStringLiteral("@%1").arg(scale);
      rel += QStringLiteral(".png");
      const QString path = out + QLatin1Char('/') + rel;
      // Names may contain folders such as "img/", which save() does not create. A failure here is
      // not tested on its own; it shows up as a failed save.
      QDir().mkpath(QFileInfo(path).absolutePath());
      if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "skinart: cannot write %s\n", path.toLocal8Bit().constData());
        return 1;
      }
      ++written;
    }
  }
  std::printf("skinart: %d images\n", written);
  return 0;
}

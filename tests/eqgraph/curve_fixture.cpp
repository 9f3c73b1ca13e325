/*
 * Supplies the curve tests with repeatable input and with measurements on painted images. Channel
 * curves come from fixed crossovers plus peaking bands drawn from a fixed seed. The pixel counters
 * compare colour only and leave alpha out.
 */
#include "curve_fixture.h"

#include <cstdlib>
#include <random>

#include "eqgraph/response_engine.h"

namespace eqtest {

CurveSet EightChannelCurves() {
  using namespace FilterMath;
  const ResponseGrid& grid = ResponseGrid::Standard();
  CurveSet set;
  // Fronts, rears, centre, two subwoofers and a spare pair, each with its own crossover.
  const CrossoverFilter hp[8] = {{80, 2, 1, false},  {80, 2, 1, false}, {60, 4, 2, false},  {60, 4, 2, false},
                                 {100, 2, 1, false}, {20, 1, 1, true},  {20, 1, 1, true},   {300, 4, 2, false}};
  const CrossoverFilter lp[8] = {{20000, 1, 1, true}, {20000, 1, 1, true}, {16000, 2, 1, false},
                                 {16000, 2, 1, false}, {12000, 4, 2, false}, {80, 4, 2, false},
                                 {100, 4, 2, false},   {20000, 1, 1, true}};
  // One generator serves all eight channels, and the braces below draw gain before Q, so an added
  // band or a swapped draw changes the values that follow.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> gain(-4.0, 4.0);
  std::uniform_real_distribution<double> q(1.0, 3.0);
  auto bands = ThirdOctaveBands();
  for (int c = 0; c < 8; ++c) {
    std::vector<PeakingBand> pb;
    // Channel 0 takes bands 0, 5 .. 30 and channel 1 takes 1, 6 .. 26; channel 4 reuses channel
    // 0's frequencies with fresh gains and Qs.
    for (int i = c % 4; i < 31; i += 5) pb.push_back({static_cast<double>(bands[i].freq), gain(rng), q(rng)});
    ChannelResponse(grid, hp[c], lp[c], pb.data(), static_cast<int>(pb.size()), nullptr, nullptr,
                    set.y.data() + 512 * c);
    std::copy(grid.frequencies(), grid.frequencies() + 512, set.x.data() + 512 * c);
  }
  return set;
}

int CountColor(const QImage& img, QRgb color, int tol, QRect area) {
  // A null QRect, the default, means the whole image; bottom() and right() are inclusive, hence
  // the <= in the loops.
  if (area.isNull()) area = img.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      QRgb p = img.pixel(x, y);
      if (std::abs(qRed(p) - qRed(color)) <= tol && std::abs(qGreen(p) - qGreen(color)) <= tol &&
          std::abs(qBlue(p) - qBlue(color)) <= tol)
        ++n;
    }
  return n;
}

int CountNot(const QImage& img, QRgb bg, QRect area) {
  if (area.isNull()) area = img.rect();
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((img.pixel(x, y) & 0xffffff) != (bg & 0xffffff)) ++n;
  return n;
}

std::string RenderPath(const std::string& file) {
  const char* dir = std::getenv("ZIVRA_RENDER_DIR");
  // A variable set to an empty string counts as unset.
  if (!dir || !*dir) dir = std::getenv("TMPDIR");
  if (!dir || !*dir) dir = "/tmp";
  return std::string(dir) + "/" + file;
}

}  // namespace eqtest

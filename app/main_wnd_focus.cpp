/*
 * Works out which edit takes the focus after an arrow key or Return, then moves it there.
 * RingTarget and BandColumnTarget decide from names and numbers alone and touch no window.
 * MoveFocus and MoveFocusDownBand read the sender's name and user data, take the band count from
 * the live profile and look the resulting name up in the paint manager. An empty result or a
 * missing control leaves the focus where it is.
 */
#include "app/main_wnd_focus.h"

#include "app/main_wnd_dispatch.h"
#include "app/main_wnd_index.h"
#include "app/shell/log.h"
#include "core/equalizer_manager.h"
#include "platform/wstr.h"
#include "toolkit/manager.h"

namespace mainwnd {
namespace {

// Refuses an index outside 0 to limit - 1, so the arithmetic of the rows may step over an edge:
// with n = 0, going back from "eq_q_" 0 asks for band -1 and gets nothing.
std::optional<std::u16string> Indexed(std::u16string_view stem, int index, int limit) {
  if (index < 0 || index >= limit) return std::nullopt;
  return std::u16string(stem) + wstr::Utf8ToWide(std::to_string(index));
}

std::optional<std::u16string> Band(std::u16string_view stem, int index) { return Indexed(stem, index, kBandCount); }
std::optional<std::u16string> Channel(std::u16string_view stem, int index) {
  return Indexed(stem, index, kChannelCount);
}

}  // namespace

std::optional<std::u16string> RingTarget(std::u16string_view sender, int i, bool fw, int n,
                                         const EnabledQuery& enabled) {
  auto is = [&](std::u16string_view stem) { return Matches(Match::kPrefix, sender, stem); };
  if (is(u"hp_freq")) return fw ? std::u16string(u"lp_freq") : Channel(u"edit_ch_delay_", 5);
  if (is(u"lp_freq")) return fw ? std::u16string(u"edit_main_volume") : std::u16string(u"hp_freq");
  if (is(u"edit_main_volume")) {
    if (!fw) return std::u16string(u"lp_freq");
    // The first frequency edit stands for both the frequency and the Q row: when it is disabled,
    // the walk goes straight to the gains.
    return enabled(u"eq_freq_0") ? std::u16string(u"eq_freq_0") : std::u16string(u"eq_gain_0");
  }
  if (is(u"eq_freq_")) {
    // With n = 10, band 8 leads to band 9, and band 9 to the first Q edit.
    if (fw) return i + 1 < n ? Band(u"eq_freq_", i + 1) : Band(u"eq_q_", 0);
    return i >= 1 ? Band(u"eq_freq_", i - 1) : std::u16string(u"edit_main_volume");
  }
  if (is(u"eq_q_")) {
    if (fw) return i + 1 < n ? Band(u"eq_q_", i + 1) : Band(u"eq_gain_", 0);
    return i >= 1 ? Band(u"eq_q_", i - 1) : Band(u"eq_freq_", n - 1);
  }
  if (is(u"eq_gain_")) {
    if (fw) return i + 1 < n ? Band(u"eq_gain_", i + 1) : Channel(u"edit_ch_volume_", 0);
    if (i >= 1) return Band(u"eq_gain_", i - 1);
    // Counterpart of the forward skip: if the last Q edit is disabled, going back from gain 0
    // passes over both rows to the main volume.
    const std::optional<std::u16string> lastQ = Band(u"eq_q_", n - 1);
    if (lastQ && enabled(*lastQ)) return lastQ;
    return std::u16string(u"edit_main_volume");
  }
  if (is(u"edit_ch_volume_")) {
    if (fw) return i + 1 < kChannelCount ? Channel(u"edit_ch_volume_", i + 1) : Channel(u"edit_ch_delay_", 0);
    return i >= 1 ? Channel(u"edit_ch_volume_", i - 1) : Band(u"eq_gain_", n - 1);
  }
  if (is(u"edit_ch_delay_")) {
    if (fw) return i + 1 < kChannelCount ? Channel(u"edit_ch_delay_", i + 1) : std::u16string(u"hp_freq");
    return i >= 1 ? Channel(u"edit_ch_delay_", i - 1) : Channel(u"edit_ch_volume_", 5);
  }
  return std::nullopt;  // every other sender stays where it is
}

std::optional<std::u16string> BandColumnTarget(std::u16string_view sender, int i, int n) {
  auto is = [&](std::u16string_view stem) { return Matches(Match::kPrefix, sender, stem); };
  if (is(u"eq_freq_")) return Band(u"eq_q_", i);
  if (is(u"eq_q_")) return Band(u"eq_gain_", i);
  // With n = 10, gain 3 leads to frequency 4 and gain 9 wraps to frequency 0.
  if (is(u"eq_gain_")) return Band(u"eq_freq_", i + 1 < n ? i + 1 : 0);
  return std::nullopt;
}

// ---------------------------------------------------------------- the window's side

using namespace DuiLib;

namespace {

int BandsInUse(const DispatchTarget& t) {
  const DspProfile& live = t.manager.currentProfile;
  return live.GetEqSize(live.currChannel);
}

}  // namespace

void MoveFocus(const DispatchTarget& t, CControlUI* sender, bool forwards) {
  const CDuiString name = sender->GetName();
  const int i = UserIndex(sender);
  if (IsBandEdit(name)) {
    // RingTarget alone would not hold a bad index in place: going forwards, 40 fails i + 1 < n and
    // would jump to the start of the next row.
    if (!InFamily(Family::kBand, i)) return;
    WriteLog(u"on eq %s killfocus index ", name);
    WriteLog(u"%d\n", i);
  } else if (Matches(Match::kPrefix, name, u"edit_ch_volume_") || Matches(Match::kPrefix, name, u"edit_ch_delay_")) {
    if (!InFamily(Family::kChannel, i)) return;
  }
  CPaintManagerUI& pm = t.pm;
  const auto target = RingTarget(name, i, forwards, BandsInUse(t), [&pm](std::u16string_view n) {
    CControlUI* c = pm.FindControl(n);
    return c && c->IsEnabled();
  });
  if (!target) return;
  // The edit that loses the focus commits its value through its "killfocus".
  if (CControlUI* c = pm.FindControl(*target)) c->SetFocus();
}

void MoveFocusDownBand(const DispatchTarget& t, CControlUI* sender) {
  // An edit that cannot take the focus (the frequency and Q edits in graphic mode) is
  // passed over down the column, so that Return always moves on and the sender commits.
  const int n = BandsInUse(t);
  CDuiString name = sender->GetName();
  int i = UserIndex(sender);
  // Coming back to the sender normally ends a fruitless walk. The hop limit covers a sender beyond
  // the bands in use: from band 20 with n = 10 the walk wraps to band 0 and then circles through
  // bands 0 to 9 without meeting the sender again.
  for (int hops = 0; hops < 3 * eqmodel::kBands; ++hops) {
    const auto target = BandColumnTarget(name, i, n);
    if (!target) return;
    CControlUI* c = t.pm.FindControl(*target);
    if (!c || c == sender) return;
    if (c->IsEnabled() && c->IsVisible()) {
      c->SetFocus();
      return;
    }
    name = *target;
    // The next hop counts from the control's user data, not from the number in its name, so the
    // two have to agree.
    i = UserIndex(c);
  }
}

}  // namespace mainwnd

// The focus ring of the main window's edits, walked forwards by the right arrow and
// backwards by the left arrow:
//   "edit_main_volume" → "eq_freq_" 0..n-1 → "eq_q_" 0..n-1 → "eq_gain_" 0..n-1 →
//   "edit_ch_volume_" 0..5 → "edit_ch_delay_" 0..5 → "hp_freq" → "lp_freq" → back to
//   "edit_main_volume",
// with n the bands in use of the current channel, skipping the frequency and Q rows
// where the equaliser mode disables them; and the move down a band's column on Return.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace DuiLib {
class CControlUI;
}

namespace mainwnd {

struct DispatchTarget;

inline constexpr int kBandCount = 31;
inline constexpr int kChannelCount = 6;

// Whether the control of that name is enabled (a missing control counts as disabled).
using EnabledQuery = std::function<bool(std::u16string_view name)>;

// The name of the control that takes the focus from `sender` (index i), or nothing:
// for a sender outside the ring, and for a target index outside its row.
std::optional<std::u16string> RingTarget(std::u16string_view sender, int i, bool forwards, int n,
                                         const EnabledQuery& enabled);

// Return in a band edit: "eq_freq_" i → "eq_q_" i → "eq_gain_" i → "eq_freq_" of the
// next band in use (band 0 after the last).
std::optional<std::u16string> BandColumnTarget(std::u16string_view sender, int i, int n);

// The moves themselves on the target's window: the edit that loses the focus commits
// its value through its "killfocus". A sender whose index lies outside its row stays.
void MoveFocus(const DispatchTarget& target, DuiLib::CControlUI* sender, bool forwards);
void MoveFocusDownBand(const DispatchTarget& target, DuiLib::CControlUI* sender);

}  // namespace mainwnd

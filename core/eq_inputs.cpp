// The input source and which inputs are mixed into each output. Masks and mix trims are
// kept per source: switching the source shows that source's masks and sends only the
// source; a newly mixed input with no level yet starts at 100 %.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/live_edit_support.h"
#include "eqgraph/sbutton.h"
#include "platform/format.h"

namespace {
constexpr std::uint8_t kFirstSourceCode = 0x51;
constexpr int kStartingMixTrim = 100;
}  // namespace

void EqualizerManager::SetInputSource() {
  const int s = ctl::CurSel(mInputSource);
  WriteLog(u"on %s index %d\n", u"EqualizerManager::SetInputSource", s);
  // Nothing selected, or an item beyond the seven sources, is no source.
  if (!live::ValidIndex(s, eqmodel::kSources)) return;
  currentProfile.inputSource = s;
  const std::uint8_t code = static_cast<std::uint8_t>(kFirstSourceCode + s);

  for (int ch = 0; ch < eqmodel::kChannels; ++ch) {
    const std::int32_t m = currentProfile.inputs[s][ch];
    for (int k = 0; k < 4; ++k) ctl::Select(mOptionChIn[k][ch], (m >> k) & 1);
    if (s == eqmodel::kSourceBluetooth || s == eqmodel::kSourceHighLevel) {
      const bool show = s == eqmodel::kSourceHighLevel;
      for (int k = 2; k < 4; ++k) {
        ctl::SetEnabled(mOptionChIn[k][ch], show);
        ctl::SetVisible(mOptionChIn[k][ch], show);
      }
      for (int k = 4; k < kInputBoxes; ++k) ctl::SetVisible(mOptionChIn[k][ch], false);
    }
  }
  if (ctl::IsSelected(mBtnConnect)) cmdChannel.Source_Switch_Ctrl(code, false);
}

void EqualizerManager::SetChInput(int ch, int input) {
  WriteLog(fmt16::FormatW(u"set channel %%d input %d\n", input + 1).c_str(), ch);
  if (!live::ValidChannel(ch) || !live::ValidIndex(input, kInputBoxes)) return;
  DuiLib::COptionUI* box = mOptionChIn[input][ch];
  if (!box) return;  // inputs 5 and 6 have no boxes in this layout
  const int s = currentProfile.inputSource;
  if (!live::ValidIndex(s, eqmodel::kSources)) return;
  const bool sel = box->IsSelected();
  std::int32_t& mask = currentProfile.inputs[s][ch];
  if (sel) mask |= (1 << input);
  else mask &= ~(1 << input);
  WriteLog(u"set channel %d input = 0x%x\n", ch, mask);
  const std::uint8_t scene = LiveScene();
  const std::int32_t masks[1] = {mask};
  cmdChannel.Mix_Ch_Ctrl(scene, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(ch),
                         static_cast<std::uint8_t>(ch), masks, false);
  std::int32_t& trim = currentProfile.mixTrims[s][input][ch];
  if (sel && trim == 0) {
    trim = kStartingMixTrim;
    const std::int8_t trims[1] = {static_cast<std::int8_t>(kStartingMixTrim)};
    cmdChannel.Input_Mix_Trim_Ctrl(0, static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(input),
                                   static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch), trims, false);
  }
}

void EqualizerManager::SetChInput1(int ch) { SetChInput(ch, 0); }
void EqualizerManager::SetChInput2(int ch) { SetChInput(ch, 1); }
void EqualizerManager::SetChInput3(int ch) { SetChInput(ch, 2); }
void EqualizerManager::SetChInput4(int ch) { SetChInput(ch, 3); }
void EqualizerManager::SetChInput5(int ch) { SetChInput(ch, 4); }
void EqualizerManager::SetChInput6(int ch) { SetChInput(ch, 5); }

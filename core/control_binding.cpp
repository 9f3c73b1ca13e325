// Binding the main window's controls by name, and their starting state.
#include <cmath>

#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "toolkit/manager.h"

using namespace DuiLib;

namespace {

// The control of that name as the kind the manager uses it as; null when the layout lacks
// it or holds another kind under the name.
template <typename T>
T* Bind(CPaintManagerUI* pm, const std::u16string& name) {
  // Without a paint manager the result is null and nothing is logged. A missing control and one of
  // another kind share the log line below.
  if (!pm) return nullptr;
  CControlUI* c = pm->FindControl(name);
  // dynamic_cast of a null pointer gives null, so a name that was not found needs no test of its
  // own.
  T* typed = dynamic_cast<T*>(c);
  if (!typed) WriteLog(u"Init: no control %s in the layout\n", name.c_str());
  return typed;
}

// Builds the name of one control of a numbered row: stem "eq_freq_" with 3 gives "eq_freq_3".
std::u16string Indexed(const char16_t* stem, int i) { return fmt16::FormatW(u"%s%d", stem, i); }

// 16 pixels at the window's scale, rounded to the nearest pixel.
int ScaledItemHeight(const CPaintManagerUI* pm) {
  // The scale is a percentage, 100 when there is no manager. At 150 the height is 24; at 110 it is
  // 17.6, rounded to 18.
  const int scale = pm ? pm->GetDPIObj()->GetScale() : 100;
  return static_cast<int>(std::lround(16.0 * scale / 100.0));
}

// A combo that Bind did not find arrives here as null and is skipped.
void SetItemHeights(CComboUI* combo, int height) {
  if (!combo) return;
  for (int i = 0; i < combo->GetCount(); ++i)
    if (CControlUI* item = combo->GetItemAt(i)) item->SetFixedHeight(height);
}

}  // namespace

// Reads the paintManager member, so Init has to store it before calling this.
void EqualizerManager::InitInputSourceCombo(CComboUI* combo) {
  if (!combo) return;
  const int height = ScaledItemHeight(paintManager);
  SetItemHeights(combo, height);
  // Hidden entries stay in the combo, so the positions by which a source is selected do not shift.
  static const struct {
    const char16_t* name;
    bool visible;
  } kItems[] = {{u"source_opt", false}, {u"source_coax", false}, {u"source_bt", true}, {u"source_aux", false},
                {u"source_low", false}, {u"source_hi", true},    {u"source_dmp", false}};
  for (const auto& item : kItems) {
    // The search is confined to the combo's own children.
    CControlUI* c = paintManager ? paintManager->FindSubControlByName(combo, item.name) : nullptr;
    ctl::SetVisible(c, item.visible);
  }
  // The drop-down is as high as the items it shows: the hidden ones take no room.
  int shown = 0;
  for (int i = 0; i < combo->GetCount(); ++i) shown += combo->GetItemAt(i)->IsVisible() ? 1 : 0;
  const SIZE box = combo->GetDropBoxSize();
  // The width is kept. With two items shown at a scale of 150 the height becomes 24 * 2 = 48.
  combo->SetDropBoxSize(SIZE{box.cx, height * shown});
}

// Looks up the controls first and stores the pointers, null where the layout has no match. The
// selection and click of steps 9 and 10 come after that, because the dispatch they trigger works
// on the bound controls.
void EqualizerManager::Init(CPaintManagerUI* pm, HWND hwnd) {
  // 1.
  mainWnd = hwnd;
  cmdChannel.SetMainWindow(hwnd);
  paintManager = pm;
  const int itemHeight = ScaledItemHeight(pm);

  // 2.
  mBtnConnect = Bind<CSButtonUI>(pm, u"btnConnect");
  mBtnAdvance = Bind<CButtonUI>(pm, u"btn_advance");
  mInputSource = Bind<CComboUI>(pm, u"btn_input_source");
  InitInputSourceCombo(mInputSource);

  // 3.
  mEqualizer = Bind<UIEqualizer>(pm, u"equalizer");
  mEditMainVolume = Bind<CEditUI>(pm, u"edit_main_volume");
  mSliderMainVolume = Bind<CSliderUI>(pm, u"slider_main_volume");
  mMainMute = Bind<COptionUI>(pm, u"main_mute");
  mChDelayUnit = Bind<CComboUI>(pm, u"comb_ch_unit");
  SetItemHeights(mChDelayUnit, itemHeight);
  mHpType = Bind<CComboUI>(pm, u"hp_type");
  SetItemHeights(mHpType, itemHeight);
  mLpType = Bind<CComboUI>(pm, u"lp_type");
  SetItemHeights(mLpType, itemHeight);
  mHpFreq = Bind<CEditUI>(pm, u"hp_freq");
  mLpFreq = Bind<CEditUI>(pm, u"lp_freq");
  mHpSlope = Bind<CComboUI>(pm, u"hp_slop");
  SetItemHeights(mHpSlope, itemHeight);
  mLpSlope = Bind<CComboUI>(pm, u"lp_slop");
  SetItemHeights(mLpSlope, itemHeight);

  // 4.
  for (int b = 0; b < eqmodel::kBands; ++b) {
    mEqFreq[b] = Bind<CEditUI>(pm, Indexed(u"eq_freq_", b));
    mEqQ[b] = Bind<CEditUI>(pm, Indexed(u"eq_q_", b));
    mEqGain[b] = Bind<CEditUI>(pm, Indexed(u"eq_gain_", b));
    mEqSlider[b] = Bind<CSliderUI>(pm, Indexed(u"eq_slider_", b));
    mPtEnable[b] = Bind<CSButtonUI>(pm, Indexed(u"pt_enable_", b));
  }

  // 5.
  const int source = currentProfile.inputSource;
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    // One bit for each input routed to this output under the profile's source. A source outside
    // the table gives 0, so no input is shown as selected.
    const int mask = (source >= 0 && source < eqmodel::kSources) ? currentProfile.inputs[source][c] : 0;
    mChShow[c] = Bind<COptionUI>(pm, Indexed(u"ch_show_", c));
    mChEnable[c] = Bind<CSButtonUI>(pm, Indexed(u"ch_enable_", c));
    mChOutputBtn[c] = Bind<CButtonUI>(pm, Indexed(u"ch_output_btn_", c));
    ctl::SetVisible(mChShow[c], true);
    ctl::SetVisible(mChEnable[c], true);
    ctl::SetVisible(mChOutputBtn[c], true);

    mSliderChVolume[c] = Bind<CSliderUI>(pm, Indexed(u"slider_ch_volume_", c));
    if (CSliderUI* s = mSliderChVolume[c]) {
      s->SetVisible(true);
      // Whole numbers from -600 to 0 in steps of 10, which makes 60 steps.
      s->SetMinValue(-600);
      s->SetMaxValue(0);
      s->SetChangeStep(10);
    }

    mChVolumeBg[c] = Bind<CControlUI>(pm, Indexed(u"ch_volume_bg_", c));
    mEditChVolume[c] = Bind<CEditUI>(pm, Indexed(u"edit_ch_volume_", c));
    mChMute[c] = Bind<COptionUI>(pm, Indexed(u"ch_mute_", c));
    mChPhase[c] = Bind<COptionUI>(pm, Indexed(u"ch_phase_", c));
    ctl::SetVisible(mChVolumeBg[c], true);
    ctl::SetVisible(mEditChVolume[c], true);
    ctl::SetVisible(mChMute[c], true);
    ctl::SetVisible(mChPhase[c], true);

    mSliderChDelay[c] = Bind<CSliderUI>(pm, Indexed(u"slider_ch_delay_", c));
    // Optional: found quietly, made visible when present.
    mDelayLabel[c] = pm ? dynamic_cast<CLabelUI*>(pm->FindControl(Indexed(u"delay_lable_", c))) : nullptr;
    ctl::SetVisible(mDelayLabel[c], true);
    mEditChDelay[c] = Bind<CEditUI>(pm, Indexed(u"edit_ch_delay_", c));
    ctl::SetVisible(mEditChDelay[c], true);
    // Taken as a plain control of whatever kind, and its absence is not logged.
    mControlEmpty[c] = pm ? pm->FindControl(Indexed(u"control_empty_", c)) : nullptr;
    ctl::SetVisible(mControlEmpty[c], true);

    for (int k = 0; k < 4; ++k) {
      // Names count the inputs from 1 while the array counts from 0: k = 0 on channel 2 is
      // "option_ch_in1_2".
      mOptionChIn[k][c] = Bind<COptionUI>(pm, fmt16::FormatW(u"option_ch_in%d_%d", k + 1, c));
      ctl::SetVisible(mOptionChIn[k][c], true);
      // Bit k belongs to input k + 1, so a mask of 5 selects inputs 1 and 3.
      ctl::Select(mOptionChIn[k][c], (mask >> k) & 1);
    }
    // Only four inputs are bound. The last two places hold null, so code that walks all six finds
    // no stale pointer.
    mOptionChIn[4][c] = nullptr;
    mOptionChIn[5][c] = nullptr;
    mInput123[c] = Bind<CControlUI>(pm, Indexed(u"input_123_", c));
    mInput456[c] = Bind<CControlUI>(pm, Indexed(u"input_456_", c));

    // These two sources leave only inputs 1 and 2 open to change. Inputs 3 and 4 are disabled but
    // still show their mask bits. The source tested is the profile's, read before step 9 selects
    // another.
    if (source == eqmodel::kSourceBluetooth || source == eqmodel::kSourceAux) {
      ctl::SetEnabled(mOptionChIn[2][c], false);
      ctl::SetEnabled(mOptionChIn[3][c], false);
    }
  }

  // 6.
  for (int code = 1; code <= kSpeakerMaxCode; ++code) {
    // Codes start at 1, so place 0 is not bound here. Every speaker is hidden first, and step 11
    // shows those in use again.
    mSpeaker[code] = Bind<CSButtonUI>(pm, Indexed(u"speaker_", code));
    ctl::SetText(mSpeaker[code], u"");
    ctl::SetVisible(mSpeaker[code], false);
  }

  // 7.
  mBtnResetEq = Bind<CButtonUI>(pm, u"btn_reset_eq");
  mBtnBypass = Bind<CButtonUI>(pm, u"btn_bypass");
  mBtnArgEq = Bind<CSButtonUI>(pm, u"btn_arg_eq");
  ctl::Select(mBtnArgEq, false);
  mBtnResetOutput = Bind<CButtonUI>(pm, u"btn_reset_output");
  mBtnLockOutput = Bind<CSButtonUI>(pm, u"btn_lock_output");
  mBtnLinkOutput = Bind<CSButtonUI>(pm, u"btn_link_output");

  // 8.
  ctl::SetValue(mSliderMainVolume, currentProfile.mainVolume);
  SetMainVolumeSlider();

  // 9. A changed selection raises "itemselect", which the dispatch turns into the
  // source change.
  ctl::SelectItem(mInputSource, eqmodel::kSourceHighLevel);

  // 10. The "click" makes channel 0 the current channel through the dispatch.
  ctl::Activate(mChEnable[0]);

  // 11.
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    // Has to follow step 6, which would otherwise hide the speakers again. Two channels with the
    // same code show the same speaker.
    const SpeakerCode code = currentProfile.outputs[c];
    const char16_t* text = SpeakerCodeToText(code);
    // A code without a text leaves the button blank.
    ctl::SetText(mChOutputBtn[c], text ? text : u"");
    // The range test keeps the index inside the places bound in step 6. A code of 0 or beyond the
    // maximum shows no speaker.
    if (code > 0 && code <= kSpeakerMaxCode) ctl::SetVisible(mSpeaker[code], true);
  }

  // 12.
  if (mBtnConnect) mBtnConnect->SetFocus();
}

// The main window's notification dispatch: every notification of its controls becomes
// one operation of the equaliser manager, chosen by the notification type and the
// sender's name; the control's index comes from its user data.
//
// Each notification type has its own table below. Within a table the rows are tried in
// order and the first match wins. A row names the sender (a name prefix, the whole name,
// or the whole name in any letter case), the index family of the sender (bands 0..30,
// channels 0..5, speaker codes 1..24, or none) and the operation. A sender whose user
// data lies outside its family matches its row and is ignored there: a skin edit must
// never make an index out of bounds.
//
// A row whose operation has not landed yet keeps its place with a "Not wired yet" line
// that names the operation; it then does nothing beyond the section's log line.
#include <climits>
#include <string>

#include "app/shell/log.h"
#include "app/main_wnd.h"
#include "app/main_wnd_index.h"
#include "app/popup_menus.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"

using namespace DuiLib;

namespace {

using mainwnd::Family;
using mainwnd::Match;

struct Row {
  Match match;
  const char16_t* text;
  Family family;
  void (*op)(CMainWnd& w, int i, TNotifyUI& msg);
};

// Runs the first row that matches the sender; true when one matched.
template <std::size_t N>
bool RunTable(const Row (&rows)[N], CMainWnd& w, TNotifyUI& msg, int i) {
  const CDuiString name = msg.pSender->GetName();
  for (const Row& row : rows) {
    if (!mainwnd::Matches(row.match, name, row.text)) continue;
    if (mainwnd::InFamily(row.family, i) && row.op) row.op(w, i, msg);
    return true;
  }
  return false;
}

int SliderValue(CControlUI* c) {
  auto* s = dynamic_cast<CSliderUI*>(c);
  return s ? s->GetValue() : 0;
}

// ---------------------------------------------------------------- "selectchanged"

const Row kSelectChanged[] = {
    {Match::kPrefix, u"ch_show_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChShow(i); }},

    {Match::kPrefix, u"ch_mute_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChMute(i); }},

    {Match::kPrefix, u"ch_phase_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChPhase(i); }},

    {Match::kPrefix, u"main_mute", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetMainMute(); }},

    {Match::kPrefix, u"option_ch_in1_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChInput1(i); }},

    {Match::kPrefix, u"option_ch_in2_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChInput2(i); }},

    {Match::kPrefix, u"option_ch_in3_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChInput3(i); }},

    {Match::kPrefix, u"option_ch_in4_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChInput4(i); }},

    {Match::kPrefix, u"option_ch_in5_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChInput5(i); }},

    {Match::kPrefix, u"option_ch_in6_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChInput6(i); }},
};

// ---------------------------------------------------------------- "valuechanged", "movevaluechanged"

const Row kValueChanged[] = {
    {Match::kPrefix, u"eq_slider_", Family::kBand,
     [](CMainWnd& w, int i, TNotifyUI& msg) {
       WriteLog(u"on eq silder %ls valuechanged index ", msg.pSender->GetName());
       WriteLog(u"%d\n", i);
       WriteLog(u"value %d\n", SliderValue(msg.pSender));
       w.Manager().SetChEqSlider(i);
     }},

    {Match::kPrefix, u"slider_main_volume", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetMainVolumeSlider(); }},

    {Match::kPrefix, u"slider_ch_volume_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI& msg) {
       WriteLog(u"on volume silder %ls valuechanged index ", msg.pSender->GetName());
       WriteLog(u"%d\n", i);
       w.Manager().SetChVolumeSlider(i);
     }},

    {Match::kPrefix, u"slider_ch_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI& msg) {
       WriteLog(u"on delay silder %ls valuechanged index ", msg.pSender->GetName());
       WriteLog(u"%d\n", i);
       w.Manager().SetChDelaySlider(i);
     }},
};

// ---------------------------------------------------------------- "valuechangedup", "valuechangeddown"

// The direction travels in the notification's lParam for the rows below.
bool Up(const TNotifyUI& msg) { return msg.lParam != 0; }

const Row kValueStep[] = {
    {Match::kPrefix, u"eq_freq_", Family::kBand,
     [](CMainWnd& w, int i, TNotifyUI& msg) { w.Manager().SetEqFreqUp(i, Up(msg)); }},

    {Match::kPrefix, u"eq_q_", Family::kBand,
     [](CMainWnd& w, int i, TNotifyUI& msg) { w.Manager().SetEqQUp(i, Up(msg)); }},

    {Match::kPrefix, u"eq_gain_", Family::kBand,
     [](CMainWnd& w, int i, TNotifyUI& msg) { w.Manager().SetEqGainUp(i, Up(msg)); }},

    {Match::kPrefix, u"hp_freq", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI& msg) { w.Manager().SetHpFreqUp(Up(msg)); }},

    {Match::kPrefix, u"lp_freq", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI& msg) { w.Manager().SetLpFreqUp(Up(msg)); }},

    {Match::kPrefix, u"edit_main_volume", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI& msg) { w.Manager().SetMainVolumeUp(Up(msg)); }},

    {Match::kPrefix, u"edit_ch_volume_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI& msg) { w.Manager().SetChVolumeUp(i, Up(msg)); }},

    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI& msg) { w.Manager().SetChDelayUp(i, Up(msg)); }},

    {Match::kPrefix, u"spk_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI& msg) { w.Manager().SetSpkDelayUp(i, Up(msg)); }},
};

// ---------------------------------------------------------------- "return"

const Row kReturn[] = {
    {Match::kName, u"edit_main_volume", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetMainVolumeEdit(); }},

    // The band edits move the focus down the band's column (the loser commits through
    // its "killfocus"); see CMainWnd::OnReturn.
    {Match::kPrefix, u"eq_freq_", Family::kBand, nullptr},
    {Match::kPrefix, u"eq_q_", Family::kBand, nullptr},
    {Match::kPrefix, u"eq_gain_", Family::kBand, nullptr},

    {Match::kPrefix, u"hp_freq", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetHpFreqEdit(); }},

    {Match::kPrefix, u"lp_freq", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetLpFreqEdit(); }},

    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChDelayEdit(i); }},

    {Match::kPrefix, u"edit_ch_volume_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChVolumeEdit(i); }},

    {Match::kPrefix, u"spk_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetSpkDelayEdit(i); }},
};

// ---------------------------------------------------------------- "killfocus"

void BandKillFocus(CMainWnd& w, int i, TNotifyUI& msg) {
  WriteLog(u"on eq %s killfocus index ", msg.pSender->GetName());
  WriteLog(u"%d\n", i);
  w.Manager().SetChEqEdit(i);
}

const Row kKillFocus[] = {
    {Match::kName, u"edit_main_volume", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetMainVolumeEdit(); }},

    {Match::kPrefix, u"eq_freq_", Family::kBand, BandKillFocus},
    {Match::kPrefix, u"eq_q_", Family::kBand, BandKillFocus},
    {Match::kPrefix, u"eq_gain_", Family::kBand, BandKillFocus},

    {Match::kPrefix, u"hp_freq", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetHpFreqEdit(); }},

    {Match::kPrefix, u"lp_freq", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetLpFreqEdit(); }},

    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChDelayEdit(i); }},

    {Match::kPrefix, u"edit_ch_volume_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().SetChVolumeEdit(i); }},
};

// ---------------------------------------------------------------- "setfocus"

// First step: the delay strip's slider follows the focus.
const Row kSetFocusDelay[] = {
    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().ShowChDelaySlider(i); }},

    {Match::kPrefix, u"slider_ch_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().ShowChDelaySlider(i); }},
};

void BandSetFocus(CMainWnd& w, int i, TNotifyUI& msg) {
  WriteLog(u"on eq %s setfocus index ", msg.pSender->GetName());
  WriteLog(u"%d\n", i);
  w.Manager().UpdateEqualizer(i);
}

// Second step.
const Row kSetFocus[] = {
    {Match::kPrefix, u"eq_freq_", Family::kBand, BandSetFocus},
    {Match::kPrefix, u"eq_q_", Family::kBand, BandSetFocus},
    {Match::kPrefix, u"eq_gain_", Family::kBand, BandSetFocus},

    {Match::kPrefix, u"spk_delay_", Family::kChannel,
     [](CMainWnd& w, int i, TNotifyUI&) { w.Manager().OnSpkDelayFocus(i); }},
};

// ---------------------------------------------------------------- "itemselect"

const Row kItemSelect[] = {
    {Match::kPrefix, u"comb_ch_unit", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetChDelayUnit(); }},

    {Match::kPrefix, u"hp_type", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI& msg) {
       WriteLog(u"on eq hp_type %ls valuechanged index ", msg.pSender->GetName());
       w.Manager().SetHpType();
     }},

    {Match::kPrefix, u"lp_type", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI& msg) {
       WriteLog(u"on eq lp_type %ls valuechanged index ", msg.pSender->GetName());
       w.Manager().SetLpType();
     }},

    {Match::kPrefix, u"hp_slop", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI& msg) {
       WriteLog(u"on eq hp_slop %ls valuechanged index ", msg.pSender->GetName());
       w.Manager().SetHpSlope();
     }},

    {Match::kPrefix, u"lp_slop", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI& msg) {
       WriteLog(u"on eq lp_slop %ls valuechanged index ", msg.pSender->GetName());
       w.Manager().SetLpSlope();
     }},

    {Match::kName, u"btn_input_source", Family::kNone,
     [](CMainWnd& w, int, TNotifyUI&) { w.Manager().SetInputSource(); }},
};

}  // namespace

// ---------------------------------------------------------------- the receiver

void CMainWnd::Notify(TNotifyUI& msg) {
  WriteLog(u"Notify %s\n", msg.sType);
  if (msg.pSender) {
    const CDuiString& type = msg.sType;
    if (type == DUI_MSGTYPE_CLICK) {
      if (wstr::EqualsNoCase(msg.pSender->GetName(), u"minbtn")) {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return;  // the base's click handling is not run for this one
      }
      OnControlClick(msg.pSender);
    } else if (type == DUI_MSGTYPE_SELECTCHANGED) {
      OnSelectChanged(msg);
    } else if (type == DUI_MSGTYPE_VALUECHANGED || type == DUI_MSGTYPE_MOVEVALUECHANGED) {
      OnValueChanged(msg);
    } else if (type == DUI_MSGTYPE_VALUECHANGED_UP) {
      OnValueStep(msg, true);
    } else if (type == DUI_MSGTYPE_VALUECHANGED_DOWN) {
      OnValueStep(msg, false);
    } else if (type == DUI_MSGTYPE_VALUECHANGED_LEFT) {
      WriteLog(u"on edit %s DUI_MSGTYPE_VALUECHANGED_LEFT\n", msg.pSender->GetName());
      MoveFocus(msg.pSender, false);
    } else if (type == DUI_MSGTYPE_VALUECHANGED_RIGHT) {
      WriteLog(u"on edit %s DUI_MSGTYPE_VALUECHANGED_RIGHT\n", msg.pSender->GetName());
      MoveFocus(msg.pSender, true);
    } else if (type == DUI_MSGTYPE_RETURN) {
      OnReturn(msg);
    } else if (type == DUI_MSGTYPE_KILLFOCUS) {
      OnKillFocusNotify(msg);
    } else if (type == DUI_MSGTYPE_SETFOCUS) {
      OnSetFocusNotify(msg);
    } else if (type == DUI_MSGTYPE_ITEMSELECT) {
      OnItemSelect(msg);
    } else if (type == u"equalizer_eq") {
      OnEqualizer(msg, 0);
    } else if (type == u"equalizer_hp") {
      OnEqualizer(msg, 1);
    } else if (type == u"equalizer_lp") {
      OnEqualizer(msg, 2);
    }
  }
  WindowImplBase::Notify(msg);
}

void CMainWnd::OnSelectChanged(TNotifyUI& msg) {
  const int i = mainwnd::UserIndex(msg.pSender);
  WriteLog(u"on option %s DUI_MSGTYPE_SELECTCHANGED index ", msg.pSender->GetName());
  WriteLog(u"%d\n", i);
  RunTable(kSelectChanged, *this, msg, i);
}

void CMainWnd::OnValueChanged(TNotifyUI& msg) {
  RunTable(kValueChanged, *this, msg, mainwnd::UserIndex(msg.pSender));
}

void CMainWnd::OnValueStep(TNotifyUI& msg, bool up) {
  TNotifyUI step = msg;
  step.lParam = up ? 1 : 0;
  RunTable(kValueStep, *this, step, mainwnd::UserIndex(msg.pSender));
}

void CMainWnd::OnReturn(TNotifyUI& msg) {
  const CDuiString name = msg.pSender->GetName();
  WriteLog(u"on edit %s DUI_MSGTYPE_RETURN\n", name);
  const int i = mainwnd::UserIndex(msg.pSender);
  if (mainwnd::IsBandEdit(name)) {
    if (!mainwnd::InFamily(Family::kBand, i)) return;
    WriteLog(u"on eq %s killfocus index ", name);
    WriteLog(u"%d\n", i);
    MoveFocusDownBand(msg.pSender);
    return;
  }
  RunTable(kReturn, *this, msg, i);
}

void CMainWnd::OnKillFocusNotify(TNotifyUI& msg) {
  WriteLog(u"on %s DUI_MSGTYPE_KILLFOCUS\n", msg.pSender->GetName());
  RunTable(kKillFocus, *this, msg, mainwnd::UserIndex(msg.pSender));
}

void CMainWnd::OnSetFocusNotify(TNotifyUI& msg) {
  WriteLog(u"on %s DUI_MSGTYPE_SETFOCUS\n", msg.pSender->GetName());
  const int i = mainwnd::UserIndex(msg.pSender);
  if (!RunTable(kSetFocusDelay, *this, msg, i)) {
    WriteLog(u"on mSliderChDelay SetVisible false\n");
    mEqualizerManager.HideChDelaySlider();
  }
  RunTable(kSetFocus, *this, msg, i);
}

void CMainWnd::OnItemSelect(TNotifyUI& msg) {
  WriteLog(u"on %s DUI_MSGTYPE_ITEMSELECT\n", msg.pSender->GetName());
  RunTable(kItemSelect, *this, msg, mainwnd::UserIndex(msg.pSender));
}

void CMainWnd::OnEqualizer(TNotifyUI& msg, int kind) {
  if (msg.pSender->GetName() != u"equalizer") return;
  const int i = mainwnd::UserIndex(msg.pSender);
  WriteLog(u"on DUI_MSGTYPE_EQUALIZERCHANGED index %d\n", i);
  if (i < 0) return;
  if (!mainwnd::InFamily(Family::kBand, i)) return;
  mEqualizerManager.EqualizerCallback(i, kind);
}

// ---------------------------------------------------------------- clicks

void CMainWnd::OnControlClick(CControlUI* sender) {
  const CDuiString name = sender->GetName();
  const int i = mainwnd::UserIndex(sender);
  using mainwnd::Matches;
  if (Matches(Match::kNameNoCase, name, u"btnDpi")) {
    if (!mEditDpi) return;
    const int dpi = mainwnd::WToI(mEditDpi->GetText());
    // Only a DPI the ladder could give (50 % to 500 %) is taken, and only as large as
    // the window's monitor holds: the window has no frame to drag it back by.
    if (dpi >= 48 && dpi <= 480) ApplyDpiWithin(dpi, GetWorkArea(GetHWND()));
    return;
  }
  if (Matches(Match::kPrefix, name, u"ch_output_btn")) {
    if (!mainwnd::InFamily(Family::kChannel, i)) return;
    mOutputMenuChannel = i;
    popup_menus::ShowOutputMenu(&mEqualizerManager, GetHWND(), sender, &mMenu, &m_pm, i);
    return;
  }
  if (Matches(Match::kName, name, u"btnConnect")) {
    mEqualizerManager.ConnectDevice(true);
    return;
  }
  if (Matches(Match::kName, name, u"btn_option")) {
    popup_menus::ShowOptionMenu(&mEqualizerManager, GetHWND(), sender, &mMenu, &m_pm);
    return;
  }
  if (Matches(Match::kName, name, u"btn_scene")) {
    popup_menus::ShowSceneMenu(&mEqualizerManager, GetHWND(), sender, &mMenu, &m_pm);
    return;
  }
  if (Matches(Match::kName, name, u"btn_reset_eq")) {
    mEqualizerManager.SetOutputEqRest();
    return;
  }
  if (Matches(Match::kName, name, u"btn_bypass")) {
    mEqualizerManager.SetOutputBypass();
    return;
  }
  if (Matches(Match::kName, name, u"btn_reset_output")) {
    mEqualizerManager.SetOutputReset();
    return;
  }
  if (Matches(Match::kPrefix, name, u"ch_enable_")) {
    if (!mainwnd::InFamily(Family::kChannel, i)) return;
    mEqualizerManager.SetCurChannelChange(i);
    return;
  }
  if (Matches(Match::kPrefix, name, u"speaker_")) {
    if (!mainwnd::InFamily(Family::kSpeaker, i)) return;
    mEqualizerManager.SetSpeakerFocus(i);
    return;
  }
  if (Matches(Match::kPrefix, name, u"pt_enable_")) {
    if (!mainwnd::InFamily(Family::kBand, i)) return;
    mEqualizerManager.OnEqEnable(i);
    return;
  }
  if (Matches(Match::kName, name, u"btn_lock_output")) {
    mEqualizerManager.SetOutpuLock();
    return;
  }
  if (Matches(Match::kName, name, u"btn_link_output")) {
    mEqualizerManager.SetOutputLink();
    return;
  }
  if (Matches(Match::kName, name, u"btn_arg_eq")) {
    mEqualizerManager.SetEqMode();
    return;
  }
  if (Matches(Match::kName, name, u"btn_advance")) {
    popup_menus::ShowAdvanceMenu(&mEqualizerManager, GetHWND(), sender, &mMenu, &m_pm);
    return;
  }
  // Any other sender: "closebtn", "maxbtn" and "restorebtn" reach the base's click
  // handler afterwards.
}

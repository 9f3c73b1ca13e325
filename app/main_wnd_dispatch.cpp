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
#include "app/main_wnd_dispatch.h"

#include <string>

#include "app/main_wnd_focus.h"
#include "app/main_wnd_index.h"
#include "app/popup_menus.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/log.h"
#include "core/equalizer_manager.h"
#include "eqgraph/circle_progress.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/ui_equalizer.h"
#include "eqgraph/ui_equalizer_ac.h"
#include "platform/wstr.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"

using namespace DuiLib;

namespace mainwnd {
namespace {

// One table entry. The operations are lambdas without captures or plain functions, so all they
// know comes in through t, i and msg. An operation may use i as an index without a check of its
// own, because RunTable calls it only after InFamily has accepted i. A null op is allowed: the row
// then claims its sender and does nothing.
struct Row {
  Match match;
  const char16_t* text;
  Family family;
  void (*op)(const DispatchTarget& t, int i, TNotifyUI& msg);
};

// Runs the first row that matches the sender; true when one matched.
template <std::size_t N>
bool RunTable(const Row (&rows)[N], const DispatchTarget& t, TNotifyUI& msg, int i) {
  // The sender is used without a null check here and in the sections below; Dispatch has already
  // turned away notifications that have none.
  const CDuiString name = msg.pSender->GetName();
  for (const Row& row : rows) {
    if (!mainwnd::Matches(row.match, name, row.text)) continue;
    // The family is checked after the name has matched, and a failed check still ends the search.
    // For "eq_slider_" with index 31 the band family 0..30 refuses, no operation runs, and the
    // result is true all the same. True therefore means that a row claimed the sender, not that
    // something was done; OnSetFocusNotify depends on this difference.
    if (mainwnd::InFamily(row.family, i) && row.op) row.op(t, i, msg);
    return true;
  }
  return false;
}

// Rows are chosen by the sender's name, which says nothing about its class, hence the checked
// cast. A sender that is no slider gives 0, the same as a slider standing at 0, so the result
// suits the log line it is used for but could not drive an operation.
int SliderValue(CControlUI* c) {
  auto* s = dynamic_cast<CSliderUI*>(c);
  return s ? s->GetValue() : 0;
}

// ---------------------------------------------------------------- "selectchanged"

const Row kSelectChanged[] = {
    {Match::kPrefix, u"ch_show_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChShow(i); }},

    {Match::kPrefix, u"ch_mute_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChMute(i); }},

    {Match::kPrefix, u"ch_phase_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChPhase(i); }},

    {Match::kPrefix, u"main_mute", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetMainMute(); }},

    {Match::kPrefix, u"option_ch_in1_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChInput1(i); }},

    {Match::kPrefix, u"option_ch_in2_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChInput2(i); }},

    {Match::kPrefix, u"option_ch_in3_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChInput3(i); }},

    {Match::kPrefix, u"option_ch_in4_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChInput4(i); }},

    {Match::kPrefix, u"option_ch_in5_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChInput5(i); }},

    {Match::kPrefix, u"option_ch_in6_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChInput6(i); }},
};

// ---------------------------------------------------------------- "valuechanged", "movevaluechanged"

const Row kValueChanged[] = {
    {Match::kPrefix, u"eq_slider_", Family::kBand,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) {
       WriteLog(u"on eq silder %ls valuechanged index ", msg.pSender->GetName());
       WriteLog(u"%d\n", i);
       // The value is read for the log only. Like the other slider rows, this one hands the
       // manager an index and no value.
       WriteLog(u"value %d\n", SliderValue(msg.pSender));
       t.manager.SetChEqSlider(i);
     }},

    {Match::kPrefix, u"slider_main_volume", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetMainVolumeSlider(); }},

    {Match::kPrefix, u"slider_ch_volume_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) {
       WriteLog(u"on volume silder %ls valuechanged index ", msg.pSender->GetName());
       WriteLog(u"%d\n", i);
       // The channel comes from the user data, not from the digits that may follow the prefix in
       // the name, so renumbering a control in the skin means changing its user data.
       t.manager.SetChVolumeSlider(i);
     }},

    {Match::kPrefix, u"slider_ch_delay_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) {
       WriteLog(u"on delay silder %ls valuechanged index ", msg.pSender->GetName());
       WriteLog(u"%d\n", i);
       t.manager.SetChDelaySlider(i);
     }},
};

// ---------------------------------------------------------------- "valuechangedup", "valuechangeddown"

// The direction travels in the notification's lParam for the rows below.
bool Up(const TNotifyUI& msg) { return msg.lParam != 0; }

// These rows read their direction from lParam, so they may only be run through OnValueStep, which
// fills it in. An up step on an "eq_freq_" edit with index 4 arrives with lParam 1 and becomes
// SetEqFreqUp(4, true); the down step carries 0 and becomes SetEqFreqUp(4, false).
const Row kValueStep[] = {
    {Match::kPrefix, u"eq_freq_", Family::kBand,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) { t.manager.SetEqFreqUp(i, Up(msg)); }},

    {Match::kPrefix, u"eq_q_", Family::kBand,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) { t.manager.SetEqQUp(i, Up(msg)); }},

    {Match::kPrefix, u"eq_gain_", Family::kBand,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) { t.manager.SetEqGainUp(i, Up(msg)); }},

    {Match::kPrefix, u"hp_freq", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI& msg) { t.manager.SetHpFreqUp(Up(msg)); }},

    {Match::kPrefix, u"lp_freq", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI& msg) { t.manager.SetLpFreqUp(Up(msg)); }},

    {Match::kPrefix, u"edit_main_volume", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI& msg) { t.manager.SetMainVolumeUp(Up(msg)); }},

    {Match::kPrefix, u"edit_ch_volume_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) { t.manager.SetChVolumeUp(i, Up(msg)); }},

    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI& msg) { t.manager.SetChDelayUp(i, Up(msg)); }},
};

// ---------------------------------------------------------------- "return"

const Row kReturn[] = {
    {Match::kName, u"edit_main_volume", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetMainVolumeEdit(); }},

    // The band edits move the focus down the band's column (the loser commits through
    // its "killfocus"); see OnReturn below.
    {Match::kPrefix, u"eq_freq_", Family::kBand, nullptr},
    {Match::kPrefix, u"eq_q_", Family::kBand, nullptr},
    {Match::kPrefix, u"eq_gain_", Family::kBand, nullptr},

    {Match::kPrefix, u"hp_freq", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetHpFreqEdit(); }},

    {Match::kPrefix, u"lp_freq", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetLpFreqEdit(); }},

    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChDelayEdit(i); }},

    {Match::kPrefix, u"edit_ch_volume_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChVolumeEdit(i); }},
};

// ---------------------------------------------------------------- "killfocus"

void BandKillFocus(const DispatchTarget& t, int i, TNotifyUI& msg) {
  // Shared by the frequency, Q and gain edits of a band. The manager is told the band but not
  // which of the three edits lost the focus, so SetChEqEdit has to serve all of them.
  WriteLog(u"on eq %s killfocus index ", msg.pSender->GetName());
  WriteLog(u"%d\n", i);
  t.manager.SetChEqEdit(i);
}

// Apart from the band edits, these rows call the same operations as kReturn. An edit confirmed
// with Return and then left therefore has its operation called twice, once for each notification,
// and a change to one table usually needs the same change in the other.
const Row kKillFocus[] = {
    {Match::kName, u"edit_main_volume", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetMainVolumeEdit(); }},

    {Match::kPrefix, u"eq_freq_", Family::kBand, BandKillFocus},
    {Match::kPrefix, u"eq_q_", Family::kBand, BandKillFocus},
    {Match::kPrefix, u"eq_gain_", Family::kBand, BandKillFocus},

    {Match::kPrefix, u"hp_freq", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetHpFreqEdit(); }},

    {Match::kPrefix, u"lp_freq", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetLpFreqEdit(); }},

    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChDelayEdit(i); }},

    {Match::kPrefix, u"edit_ch_volume_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.SetChVolumeEdit(i); }},
};

// ---------------------------------------------------------------- "setfocus"

// First step: the delay strip's slider follows the focus.
const Row kSetFocusDelay[] = {
    {Match::kPrefix, u"edit_ch_delay_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.ShowChDelaySlider(i); }},

    {Match::kPrefix, u"slider_ch_delay_", Family::kChannel,
     [](const DispatchTarget& t, int i, TNotifyUI&) { t.manager.ShowChDelaySlider(i); }},
};

// Runs in the second focus step, after OnSetFocusNotify has hidden the delay slider: a band edit
// matches no row of kSetFocusDelay. As with the loss of focus, only the band number is passed on.
void BandSetFocus(const DispatchTarget& t, int i, TNotifyUI& msg) {
  WriteLog(u"on eq %s setfocus index ", msg.pSender->GetName());
  WriteLog(u"%d\n", i);
  t.manager.UpdateEqualizer(i);
}

// Second step.
const Row kSetFocus[] = {
    {Match::kPrefix, u"eq_freq_", Family::kBand, BandSetFocus},
    {Match::kPrefix, u"eq_q_", Family::kBand, BandSetFocus},
    {Match::kPrefix, u"eq_gain_", Family::kBand, BandSetFocus},
};

// ---------------------------------------------------------------- "itemselect"

const Row kItemSelect[] = {
    {Match::kPrefix, u"comb_ch_unit", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetChDelayUnit(); }},

    {Match::kPrefix, u"hp_type", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI& msg) {
       WriteLog(u"on eq hp_type %ls valuechanged index ", msg.pSender->GetName());
       // The itemselect rows pass on neither the chosen item nor its position; the manager only
       // learns which kind of setting was touched.
       t.manager.SetHpType();
     }},

    {Match::kPrefix, u"lp_type", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI& msg) {
       WriteLog(u"on eq lp_type %ls valuechanged index ", msg.pSender->GetName());
       t.manager.SetLpType();
     }},

    {Match::kPrefix, u"hp_slop", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI& msg) {
       WriteLog(u"on eq hp_slop %ls valuechanged index ", msg.pSender->GetName());
       t.manager.SetHpSlope();
     }},

    {Match::kPrefix, u"lp_slop", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI& msg) {
       WriteLog(u"on eq lp_slop %ls valuechanged index ", msg.pSender->GetName());
       t.manager.SetLpSlope();
     }},

    {Match::kName, u"btn_input_source", Family::kNone,
     [](const DispatchTarget& t, int, TNotifyUI&) { t.manager.SetInputSource(); }},
};

// ---------------------------------------------------------------- the sections

void OnSelectChanged(const DispatchTarget& t, TNotifyUI& msg) {
  const int i = UserIndex(msg.pSender);
  // The index is logged before any family check, so a number outside 0..5 can stand in the log for
  // a channel option although no operation followed.
  WriteLog(u"on option %s DUI_MSGTYPE_SELECTCHANGED index ", msg.pSender->GetName());
  WriteLog(u"%d\n", i);
  RunTable(kSelectChanged, t, msg, i);
}

// Both "valuechanged" and "movevaluechanged" come here, and the rows do not tell the manager which
// of the two it was. An operation added to kValueChanged has to be fit for both.
void OnValueChanged(const DispatchTarget& t, TNotifyUI& msg) {
  RunTable(kValueChanged, t, msg, UserIndex(msg.pSender));
}

void OnValueStep(const DispatchTarget& t, TNotifyUI& msg, bool up) {
  // The direction is written into a copy. The caller's message goes on to the base's Notify after
  // the dispatch, and it must arrive there with its own lParam.
  TNotifyUI step = msg;
  step.lParam = up ? 1 : 0;
  RunTable(kValueStep, t, step, UserIndex(msg.pSender));
}

void OnReturn(const DispatchTarget& t, TNotifyUI& msg) {
  const CDuiString name = msg.pSender->GetName();
  WriteLog(u"on edit %s DUI_MSGTYPE_RETURN\n", name);
  const int i = UserIndex(msg.pSender);
  // Band edits are taken out before the table is consulted, since Return moves their focus instead
  // of calling a setter. The band rows in kReturn have no operation, so even a band edit that
  // reached the table would commit nothing there.
  if (IsBandEdit(name)) {
    if (!InFamily(Family::kBand, i)) return;
    // BandKillFocus writes the same words. One Return on a band edit can thus leave this text in
    // the log twice, first from here and then from the edit losing the focus.
    WriteLog(u"on eq %s killfocus index ", name);
    WriteLog(u"%d\n", i);
    MoveFocusDownBand(t, msg.pSender);
    return;
  }
  RunTable(kReturn, t, msg, i);
}

void OnKillFocusNotify(const DispatchTarget& t, TNotifyUI& msg) {
  WriteLog(u"on %s DUI_MSGTYPE_KILLFOCUS\n", msg.pSender->GetName());
  // The table's result is dropped on purpose of the flow: a sender without a row has been logged
  // and needs nothing more.
  RunTable(kKillFocus, t, msg, UserIndex(msg.pSender));
}

void OnSetFocusNotify(const DispatchTarget& t, TNotifyUI& msg) {
  WriteLog(u"on %s DUI_MSGTYPE_SETFOCUS\n", msg.pSender->GetName());
  const int i = UserIndex(msg.pSender);
  // Hiding depends on no delay row having claimed the sender. A delay edit with index 2 shows the
  // slider for channel 2 and skips the hiding. A band edit with index 3 is not claimed, so the
  // slider is hidden and the second table then calls UpdateEqualizer(3). A delay edit with index 9
  // is claimed but ignored, which leaves the slider as it was.
  if (!RunTable(kSetFocusDelay, t, msg, i)) {
    WriteLog(u"on mSliderChDelay SetVisible false\n");
    t.manager.HideChDelaySlider();
  }
  // Runs whatever the first table found. The two tables share no name prefix, so a sender gets an
  // operation from at most one of them.
  RunTable(kSetFocus, t, msg, i);
}

void OnItemSelect(const DispatchTarget& t, TNotifyUI& msg) {
  WriteLog(u"on %s DUI_MSGTYPE_ITEMSELECT\n", msg.pSender->GetName());
  RunTable(kItemSelect, t, msg, UserIndex(msg.pSender));
}

// The notification type has already been reduced to kind by Dispatch: 0 for "equalizer_eq", 1 for
// "equalizer_hp" and 2 for "equalizer_lp". The number goes to the manager unchanged, so both sides
// must agree on it.
void OnEqualizer(const DispatchTarget& t, TNotifyUI& msg, int kind) {
  if (msg.pSender->GetName() != u"equalizer") return;
  const int i = UserIndex(msg.pSender);
  WriteLog(u"on DUI_MSGTYPE_EQUALIZERCHANGED index %d\n", i);
  if (i < 0) return;
  // The band range holds for all three kinds. An "equalizer_hp" or "equalizer_lp" notification
  // also needs user data within 0..30: index 30 reaches the callback, 31 is dropped after being
  // logged.
  if (!InFamily(Family::kBand, i)) return;
  t.manager.EqualizerCallback(i, kind);
}

// ---------------------------------------------------------------- clicks

void OnControlClick(const DispatchTarget& t, CControlUI* sender) {
  // The names are tried from top to bottom and a matching branch returns, so one click starts at
  // most one action. The index is read once for every sender, but only the branches that use it
  // check its family; a new branch that passes i on needs its own InFamily test.
  const CDuiString name = sender->GetName();
  const int i = UserIndex(sender);
  EqualizerManager& m = t.manager;
  if (Matches(Match::kNameNoCase, name, u"btnDpi")) {
    // The window looks the edit up in its layout by name and type, and the pointer is null when
    // the layout holds no such edit.
    if (!t.editDpi) return;
    // Both limits are included: 48 and 480 are applied, while 47 and 481 are dropped without a
    // message and the edit keeps the text the user typed.
    const int dpi = wstr::LeadingInt(t.editDpi->GetText());
    // Only a DPI the ladder could give (50 % to 500 %) is taken, and only as large as
    // the window's monitor holds: the window has no frame to drag it back by.
    if (dpi >= 48 && dpi <= 480) ApplyDpiWithin(CWindowWnd::FromHandle(t.hwnd), &t.pm, t.editDpi, dpi, GetWorkArea(t.hwnd));
    return;
  }
  if (Matches(Match::kPrefix, name, u"ch_output_btn")) {
    if (!InFamily(Family::kChannel, i)) return;
    // Stored before the menu opens, because the choice comes back later as WM_MENU_CLICK and the
    // window then passes this stored channel to the menu handler. The assignment goes through to
    // the window's own mOutputMenuChannel, so it outlasts this dispatch.
    t.outputMenuChannel = i;
    popup_menus::ShowOutputMenu(&m, t.hwnd, sender, &t.menu, &t.pm, i);
    return;
  }
  if (Matches(Match::kName, name, u"btnConnect")) {
    // Start-up calls the same operation with false; true is what sets a connection asked for by
    // the user apart from that one.
    m.ConnectDevice(true);
    return;
  }
  if (Matches(Match::kName, name, u"btn_option")) {
    // The menu pointer handed over by address is the window's mMenu, shared by the menu buttons
    // and deleted in the window's destructor.
    popup_menus::ShowOptionMenu(&m, t.hwnd, sender, &t.menu, &t.pm);
    return;
  }
  if (Matches(Match::kName, name, u"btn_scene")) {
    popup_menus::ShowSceneMenu(&m, t.hwnd, sender, &t.menu, &t.pm);
    return;
  }
  if (Matches(Match::kName, name, u"btn_reset_eq")) {
    m.SetOutputEqRest();
    return;
  }
  if (Matches(Match::kName, name, u"btn_bypass")) {
    m.SetOutputBypass();
    return;
  }
  if (Matches(Match::kName, name, u"btn_reset_output")) {
    m.SetOutputReset();
    return;
  }
  if (Matches(Match::kPrefix, name, u"ch_enable_")) {
    if (!InFamily(Family::kChannel, i)) return;
    m.SetCurChannelChange(i);
    return;
  }
  if (Matches(Match::kPrefix, name, u"speaker_")) {
    // Speaker codes start at 1, so index 0, which is valid for a channel or a band, is ignored
    // here; 1 and 24 are the outermost codes accepted.
    if (!InFamily(Family::kSpeaker, i)) return;
    m.SetSpeakerFocus(i);
    return;
  }
  if (Matches(Match::kPrefix, name, u"pt_enable_")) {
    // Clicks on the band switches use the same 0..30 range as the band edits and sliders.
    if (!InFamily(Family::kBand, i)) return;
    m.OnEqEnable(i);
    return;
  }
  if (Matches(Match::kName, name, u"btn_lock_output")) {
    m.SetOutpuLock();
    return;
  }
  if (Matches(Match::kName, name, u"btn_link_output")) {
    m.SetOutputLink();
    return;
  }
  if (Matches(Match::kName, name, u"btn_arg_eq")) {
    m.SetEqMode();
    return;
  }
  if (Matches(Match::kName, name, u"btn_advance")) {
    popup_menus::ShowAdvanceMenu(&m, t.hwnd, sender, &t.menu, &t.pm);
    return;
  }
  // Any other sender: "closebtn", "maxbtn" and "restorebtn" reach the base's click
  // handler afterwards.
}

}  // namespace

// ---------------------------------------------------------------- the entry

bool Dispatch(const DispatchTarget& t, TNotifyUI& msg) {
  // Written before anything is filtered, so notifications without a sender and types that no
  // branch below handles also appear in the log.
  WriteLog(u"Notify %s\n", msg.sType);
  // True hands the message to the base. Everything after this line may use pSender freely.
  if (!msg.pSender) return true;
  const CDuiString& type = msg.sType;
  if (type == DUI_MSGTYPE_CLICK) {
    // Tested ahead of OnControlClick because that function returns nothing and so could not keep
    // the click from the base. This is the one path on which the result is false. The name is
    // compared without regard to letter case.
    if (wstr::EqualsNoCase(msg.pSender->GetName(), u"minbtn")) {
      ::SendMessage(t.hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
      return false;  // the base's click handling is not run for this one
    }
    // The result stays true afterwards, so the base also sees clicks that were acted on here, such
    // as one on "btn_scene" whose menu has just been shown.
    OnControlClick(t, msg.pSender);
  } else if (type == DUI_MSGTYPE_SELECTCHANGED) {
    OnSelectChanged(t, msg);
  } else if (type == DUI_MSGTYPE_VALUECHANGED || type == DUI_MSGTYPE_MOVEVALUECHANGED) {
    OnValueChanged(t, msg);
  } else if (type == DUI_MSGTYPE_VALUECHANGED_UP) {
    // Up and down share one table; the flag is the only thing that tells them apart.
    OnValueStep(t, msg, true);
  } else if (type == DUI_MSGTYPE_VALUECHANGED_DOWN) {
    OnValueStep(t, msg, false);
  } else if (type == DUI_MSGTYPE_VALUECHANGED_LEFT) {
    WriteLog(u"on edit %s DUI_MSGTYPE_VALUECHANGED_LEFT\n", msg.pSender->GetName());
    // Despite the type's name, no table is run and no value is set from here: the notification
    // moves the focus, with false for left and true for right.
    MoveFocus(t, msg.pSender, false);
  } else if (type == DUI_MSGTYPE_VALUECHANGED_RIGHT) {
    WriteLog(u"on edit %s DUI_MSGTYPE_VALUECHANGED_RIGHT\n", msg.pSender->GetName());
    MoveFocus(t, msg.pSender, true);
  } else if (type == DUI_MSGTYPE_RETURN) {
    OnReturn(t, msg);
  } else if (type == DUI_MSGTYPE_KILLFOCUS) {
    OnKillFocusNotify(t, msg);
  } else if (type == DUI_MSGTYPE_SETFOCUS) {
    OnSetFocusNotify(t, msg);
  } else if (type == DUI_MSGTYPE_ITEMSELECT) {
    OnItemSelect(t, msg);
  } else if (type == u"equalizer_eq") {
    OnEqualizer(t, msg, 0);
  } else if (type == u"equalizer_hp") {
    OnEqualizer(t, msg, 1);
  } else if (type == u"equalizer_lp") {
    OnEqualizer(t, msg, 2);
  }
  // Types without a branch end here too, which leaves them to the base's handling and its message
  // map.
  return true;
}

// The window's CreateControl forwards to this function, which makes the layout's own control
// classes. Each match creates a new instance. Null means that the tag is none of these four.
CControlUI* CreateMainControl(std::u16string_view tag) {
  if (wstr::EqualsNoCase(tag, u"CircleProgress")) return CCircleProgressUI::CreateInstance();
  // Whole tags are compared, not prefixes, so "CurveAc" does not stop at this line and gets its
  // own class from the next one.
  if (wstr::EqualsNoCase(tag, u"Curve")) return UIEqualizer::CreateInstance();
  if (wstr::EqualsNoCase(tag, u"CurveAc")) return UIEqualizerAc::CreateInstance();
  if (wstr::EqualsNoCase(tag, u"SButton")) return CSButtonUI::CreateInstance();
  return nullptr;
}

}  // namespace mainwnd

/*
 * Lets the user choose which mirrored speaker outputs to link and hands the chosen pairs to the
 * caller. On opening it finds each output's partner, builds the candidate pairs in one direction,
 * labels the boxes with them and ticks those linked already. The direction options rebuild the
 * list, and confirm copies the ticked candidates out; the profile is only read. The window handle
 * is shared under a lock, so that CloseLinkSelWnd can close the dialog from outside.
 */
#include "dialogs/link_sel_wnd.h"

#include <mutex>

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/log.h"
#include "platform/format.h"
#include "platform/wstr.h"

using namespace DuiLib;

namespace {

// The open dialog's window, for the close on disconnection. A handle is never reused, so
// a close posted after the window has gone fails harmlessly.
std::mutex gOpenLock;
HWND gOpenWnd = nullptr;

}  // namespace

// The three pointers stay the caller's and must remain valid until the dialog has closed; each may
// be null.
CMsgLinkSelWnd::CMsgLinkSelWnd(const DspProfile* profile, std::int32_t* countOut, LinkPair* pairsOut)
    : mProfile(profile), mCountOut(countOut), mPairsOut(pairsOut) {
  for (auto& p : mPartner) p = -1;
  AddNotifyHandler(DUI_MSGTYPE_SELECTCHANGED, {}, [this](TNotifyUI& m) { OnSelectChanged(m); });
}

LPCTSTR CMsgLinkSelWnd::GetWindowClassName() const { return u"CMsgLinkSelWnd"; }

void CMsgLinkSelWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

CDuiString CMsgLinkSelWnd::GetSkinFile() { return u"XML_LINK_SEL"; }

LRESULT CMsgLinkSelWnd::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;  // the system Close command closes with 0
  return 0;
}

LRESULT CMsgLinkSelWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

// Gives no speaker for a missing profile or an index out of range, so callers need no checks of
// their own.
SpeakerCode CMsgLinkSelWnd::CodeOf(int output) const {
  if (!mProfile || output < 0 || output >= eqmodel::kChannels) return kSpeakerNone;
  return mProfile->outputs[output];
}

// The first other output with the mirrored code wins, so partners need not be mutual: if outputs 1
// and 3 both mirror output 0, both point to 0, but 0 points to 1.
void CMsgLinkSelWnd::FindPartners() {
  for (int i = 0; i < eqmodel::kChannels; ++i) {
    mPartner[i] = -1;
    const SpeakerCode mirror = GetMirrorSpeakerCode(CodeOf(i));
    if (mirror == 0) continue;
    for (int j = 0; j < eqmodel::kChannels; ++j) {
      if (j != i && CodeOf(j) == mirror) {
        mPartner[i] = j;
        break;
      }
    }
  }
}

// A mutual pair appears in the partner table from both ends, and comparing the codes keeps one of
// them. If output 0 has code 5 and output 2 its mirror, code 1, left gives 2 to 0 and right gives
// 0 to 2.
void CMsgLinkSelWnd::BuildCandidates(bool left) {
  mCandidateCount = 0;
  for (int i = 0; i < eqmodel::kChannels && mCandidateCount < kMaxCandidates; ++i) {
    const int p = mPartner[i];
    if (p == -1) continue;
    const bool offered = left ? CodeOf(i) < CodeOf(p) : CodeOf(i) > CodeOf(p);
    if (offered) mCandidates[mCandidateCount++] = LinkPair{i, p};
  }
}

void CMsgLinkSelWnd::ShowCandidates() {
  for (int b = 0; b < kBoxes; ++b) {
    COptionUI* box = mPairBoxes[b];
    if (!box) continue;
    if (b < kShownBoxes && b < mCandidateCount) {
      box->SetText(fmt16::FormatW(u"CH%d -> CH%d", mCandidates[b].from + 1, mCandidates[b].to + 1));
      box->SetVisible(true);
    } else {
      // A hidden box is also unticked, so that it does not come back ticked when a later list
      // needs it.
      box->SetVisible(false);
      box->Selected(false, false);
    }
  }
}

void CMsgLinkSelWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  mCloseBtn = m_pm.FindControl(u"closebtn");
  for (int b = 0; b < kBoxes; ++b) {
    CControlUI* c = m_pm.FindControl(fmt16::FormatW(u"check_box_%d", b));
    mPairBoxes[b] = c ? static_cast<COptionUI*>(c->GetInterface(u"Option")) : nullptr;
  }

  // The order matters: candidates are built from the partners, and the ticks further down are
  // matched against the candidates.
  FindPartners();
  BuildCandidates(true);

  // The pairs linked now, each from its left-side output. A partner entry can come from
  // a profile file, so it is checked against the outputs before its code is read.
  LinkPair current[eqmodel::kChannels];
  int currentCount = 0;
  if (mProfile && mProfile->linkMode != 0) {
    for (int k = 0; k < eqmodel::kChannels; ++k) {
      const int t = mProfile->linkOutputs[k];
      if (t < 0 || t >= eqmodel::kChannels || t == k) continue;
      if (CodeOf(k) < CodeOf(t)) current[currentCount++] = LinkPair{k, t};
    }
  }

  ShowCandidates();
  for (int b = 0; b < kShownBoxes && b < mCandidateCount; ++b) {
    COptionUI* box = mPairBoxes[b];
    if (!box) continue;
    box->Selected(false, false);
    for (int i = 0; i < currentCount; ++i) {
      if (current[i].from == mCandidates[b].from && current[i].to == mCandidates[b].to) box->Selected(true, false);
    }
  }
}

// Only the two direction options act here; the pair boxes are read when the user confirms.
void CMsgLinkSelWnd::OnSelectChanged(TNotifyUI& msg) {
  WriteLog(u"OnSelectChanged\n");
  if (!msg.pSender) return;
  const CDuiString name = msg.pSender->GetName();
  if (wstr::EqualsNoCase(name, u"check_box_left")) {
    BuildCandidates(true);
    ShowCandidates();
  } else if (wstr::EqualsNoCase(name, u"check_box_right")) {
    BuildCandidates(false);
    ShowCandidates();
  }
}

void CMsgLinkSelWnd::OnClick(TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.pSender == mCloseBtn) {
    Close(0);
    return;
  }
  const CDuiString name = msg.pSender->GetName();
  if (wstr::EqualsNoCase(name, u"confirm_btn")) {
    std::int32_t count = 0;
    for (int b = 0; b < kShownBoxes && b < mCandidateCount; ++b) {
      if (mPairBoxes[b] && mPairBoxes[b]->IsSelected()) {
        // Pairs are packed without gaps: boxes 0 and 2 ticked fill entries 0 and 1, with a count
        // of 2. The caller's array needs room for every box that can be ticked. Any other way of
        // closing leaves both outputs untouched.
        if (mPairsOut) mPairsOut[count] = mCandidates[b];
        ++count;
      }
    }
    if (mCountOut) *mCountOut = count;
    Close(1);
  } else if (wstr::EqualsNoCase(name, u"cancel_btn")) {
    Close(0);
  }
}

int ShowMsgLinkSelWnd(HWND parent, DspProfile* profile, std::int32_t* count, LinkPair* pairs) {
  auto* dialog = new CMsgLinkSelWnd(profile, count, pairs);
  const int result = dialog_frame::Run(dialog, parent, kLinkSelWndName, [dialog] {
    // Locked just for the assignment; holding the lock while the dialog runs would block
    // CloseLinkSelWnd until it had closed.
    std::lock_guard<std::mutex> lock(gOpenLock);
    gOpenWnd = dialog->GetHWND();
  });
  std::lock_guard<std::mutex> lock(gOpenLock);
  gOpenWnd = nullptr;
  return result;
}

bool CloseLinkSelWnd() {
  std::lock_guard<std::mutex> lock(gOpenLock);
  // Posting returns without waiting for the dialog to close, so true means only that the request
  // was queued.
  return gOpenWnd && ::PostMessage(gOpenWnd, WM_CLOSE, 0, 0);
}

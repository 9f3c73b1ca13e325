// The output link selection dialog: offers the left/right pairs of the live settings'
// speaker positions as up to three boxes "CHa -> CHb" (source output first), opens with
// the pairs linked now selected, lets the user turn the copy direction of every pair
// around, and hands the selected pairs back on confirm. It changes no settings itself.
#pragma once

#include <cstdint>

#include "core/dsp_profile.h"
#include "core/link_pairs.h"
#include "toolkit/label.h"
#include "toolkit/window.h"

class CMsgLinkSelWnd : public DuiLib::WindowImplBase {
 public:
  static constexpr int kBoxes = 4;       // pair boxes in the layout
  static constexpr int kShownBoxes = 3;  // the fourth is never shown
  static constexpr int kMaxCandidates = 16;

  // The profile is borrowed for the dialog's life; the count and pair buffer are the
  // caller's and are written only on confirm.
  CMsgLinkSelWnd(const DspProfile* profile, std::int32_t* countOut, LinkPair* pairsOut);

  DuiLib::LPCTSTR GetWindowClassName() const override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  // "selectchanged" of any sender: the two direction options rebuild the offered pairs.
  virtual void OnSelectChanged(DuiLib::TNotifyUI& msg);

  // For tests: the partners found and the pairs offered now.
  int PartnerOf(int output) const { return (output >= 0 && output < eqmodel::kChannels) ? mPartner[output] : -1; }
  int CandidateCount() const { return mCandidateCount; }
  LinkPair Candidate(int i) const { return mCandidates[i]; }

 private:
  SpeakerCode CodeOf(int output) const;
  void FindPartners();
  // Left: each pair from its left-side output (the lower code) to its right-side one.
  void BuildCandidates(bool left);
  void ShowCandidates();

  DuiLib::CControlUI* mCloseBtn = nullptr;
  DuiLib::COptionUI* mPairBoxes[kBoxes] = {};
  const DspProfile* mProfile;
  std::int32_t mPartner[eqmodel::kChannels];
  std::int32_t mCandidateCount = 0;
  LinkPair mCandidates[kMaxCandidates] = {};
  std::int32_t* mCountOut;
  LinkPair* mPairsOut;
};

// Window name of the dialog.
inline constexpr char16_t kLinkSelWndName[] = u"msgcbwnd";

// Runs the dialog modally over `parent` and returns 1 after confirm (count and pairs
// written, at most three pairs) or 0 after cancel or close (both untouched). `pairs`
// must have room for kMaxLinkPairs. Matches LinkSelectLauncher.
int ShowMsgLinkSelWnd(HWND parent, DspProfile* profile, std::int32_t* count, LinkPair* pairs);

// Closes the open dialog with 0 (nothing linked), as a cancel does; false when none is
// open. Callable from any thread.
bool CloseLinkSelWnd();

// The current channel, the speaker assignment of each output, its reset, and the lock and
// link buttons. Linking copies each chosen pair's source output onto its partner and
// locks the assignment; unlocking unlinks.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/link_pairs.h"
#include "core/live_edit_support.h"
#include "core/manager_hooks.h"
#include "platform/format.h"

namespace {

// Indexed by output channel and used by SetOutputReset when channelCount equals kChannels. Any
// other count takes the second table, which differs only in its last two entries: 19 and 20
// instead of 22 and 23.
constexpr SpeakerCode kSixChannelDefaults[eqmodel::kChannels] = {6, 12, 15, 18, 22, 23};
constexpr SpeakerCode kOtherDefaults[eqmodel::kChannels] = {6, 12, 15, 18, 19, 20};

// Code 0 fails here although SetOutputValue accepts and stores it, so such an output has no entry
// of mSpeaker to show or select.
bool ValidSpeaker(SpeakerCode code) { return code >= 1 && code <= kSpeakerMaxCode; }

}  // namespace

void EqualizerManager::QueueUnlink(CommandBatch& batch) {
  batch.Add([this] { cmdChannel.CH_Link_Ctrl(0, 0, 0, {}, false); });
}

// The mode is read when the command is added, not when it runs, so callers must set lockMode
// first; a later change does not alter a command already in the batch.
void EqualizerManager::QueueLock(CommandBatch& batch) {
  const std::uint8_t lock = static_cast<std::uint8_t>(currentProfile.lockMode ? 1 : 0);
  batch.Add([this, lock] { cmdChannel.CH_Lock_Ctrl(0, lock, false); });
}

void EqualizerManager::EnableOutputButtons(bool enable) {
  for (auto* b : mChOutputBtn) ctl::SetEnabled(b, enable);
}

// An index outside the channels is ignored, so callers can pass currChannel unchecked.
void EqualizerManager::ActivateChannelButton(int ch) {
  if (live::ValidChannel(ch)) ctl::Activate(mChEnable[ch]);
}

void EqualizerManager::SetCurChannelChange(int ch) {
  WriteLog(u"on SetCurChannelChange channel index %d\n", ch);
  if (!live::ValidChannel(ch)) return;
  // This pass deselects every channel but ch, so the partner's button has to be selected after it.
  for (int i = 0; i < eqmodel::kChannels; ++i) ctl::Select(mChEnable[i], i == ch);
  currentProfile.currChannel = ch;
  const int p = PartnerOf(ch);
  if (p >= 0) ctl::Select(mChEnable[p], true);
  const int count = currentProfile.channelCount < eqmodel::kChannels ? currentProfile.channelCount : eqmodel::kChannels;
  for (int i = 0; i < count; ++i) ctl::Select(mChShow[i], currentProfile.showChEqualizer[i] == 1);

  const SpeakerCode own = currentProfile.outputs[ch];
  // The partner's speaker is highlighted only in link mode and only when this output has a speaker
  // itself. With linked outputs 0 and 1 holding codes 6 and 12, choosing either one selects both
  // speakers.
  const SpeakerCode partnerCode =
      (currentProfile.linkMode != 0 && own > 0 && p >= 0) ? currentProfile.outputs[p] : kSpeakerNone;
  for (SpeakerCode k = 1; k <= kSpeakerMaxCode; ++k)
    ctl::Select(mSpeaker[k], k == own || (partnerCode > 0 && k == partnerCode));

  SetFreqDivider(ch);
  UpdateEqBandControls(ch);
  const ChannelConfig& cfg = currentProfile.channels[ch];
  bool anyOn = false;
  // The state comes from the band buttons, not from the record, so this stays after
  // UpdateEqBandControls. Buttons beyond the bands in use are not counted.
  for (int i = 0; i < live::BandsInUse(cfg); ++i) anyOn = anyOn || ctl::IsSelected(mPtEnable[i]);
  SetBypassButtonText(anyOn);
  UpdateEqualizer(-1);
}

void EqualizerManager::SetSpeakerFocus(int code) {
  WriteLog(u"on %s index %d\n", u"EqualizerManager::SetSpeakerFocus", code);
  if (!ValidSpeaker(code)) return;
  ctl::Select(mSpeaker[code], true);
  const int count = currentProfile.channelCount < eqmodel::kChannels ? currentProfile.channelCount : eqmodel::kChannels;
  // Several outputs may hold the same code; each match is activated in ascending order, so the
  // highest one comes last.
  for (int ch = 0; ch < count; ++ch)
    if (currentProfile.outputs[ch] == code) ActivateChannelButton(ch);
}

void EqualizerManager::ShowOutputAssignments() {
  // Hiding everything first removes speakers that lost their output, and a speaker shared by two
  // outputs still ends up visible.
  for (SpeakerCode k = 1; k <= kSpeakerMaxCode; ++k) ctl::SetVisible(mSpeaker[k], false);
  for (int ch = 0; ch < eqmodel::kChannels; ++ch) {
    const SpeakerCode code = currentProfile.outputs[ch];
    const char16_t* text = SpeakerCodeToText(code);
    ctl::SetText(mChOutputBtn[ch], text ? text : u"");
    if (ValidSpeaker(code)) ctl::SetVisible(mSpeaker[code], true);
  }
}

// Gives the gain of output `from` to each other output holding targetCode, in the record and on
// screen. A null batch sends nothing, for a caller that transmits the trims itself.
void EqualizerManager::CopySubwooferLevel(int from, SpeakerCode targetCode, CommandBatch* batch) {
  const float level = currentProfile.channels[from].gain;
  for (int j = 0; j < eqmodel::kChannels; ++j) {
    if (j == from || currentProfile.outputs[j] != targetCode) continue;
    currentProfile.channels[j].gain = level;
    ShowChannelLevel(j, true);
    if (batch) QueueTrim(*batch, j);
  }
}

void EqualizerManager::SetOutputValue(int ch, std::u16string_view item) {
  WriteLog(u"SetOutputValue channel %d selected value %s\n", ch, std::u16string(item));
  const SpeakerCode code = MenuItemToSpeakerCode(item);
  // A submenu title (-1) or a channel outside the six is no assignment.
  if (!live::ValidChannel(ch) || code < 0 || code > kSpeakerMaxCode) return;
  // The record changes before anything is displayed or queued. The new speaker's crossover
  // replaces the one the output had, so earlier filter settings of this output are lost.
  currentProfile.outputs[ch] = code;
  currentProfile.channels[ch].crossover = GetSpeakerCrossover(code);
  if (ch == currentProfile.currChannel) SetFreqDivider(ch);
  ShowOutputAssignments();
  UpdateEqualizer(-1);
  ActivateChannelButton(ch);

  CommandBatch batch;
  const std::uint8_t scene = LiveScene();
  // First and last channel are both ch, so the one-element array is the whole payload. It is built
  // inside the lambda and therefore exists when the queued command runs.
  batch.Add([this, scene, ch, code] {
    const std::uint8_t t[1] = {static_cast<std::uint8_t>(code)};
    cmdChannel.CH_Type_Ctrl(scene, 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(ch), t, false);
  });
  QueueFilter(batch, ch, true);
  QueueFilter(batch, ch, false);
  QueueTrim(batch, ch);
  // The output just assigned is the source: if it becomes the left subwoofer with gain -3, an
  // output already holding the right one is set to -3 too.
  if (code == kSpeakerSubwooferLeft) CopySubwooferLevel(ch, kSpeakerSubwooferRight, &batch);
  if (code == kSpeakerSubwooferRight) CopySubwooferLevel(ch, kSpeakerSubwooferLeft, &batch);
  batch.Queue();
}

void EqualizerManager::SetOutputReset() {
  WriteLog(u"on %s\n", u"EqualizerManager::SetOutputReset");
  const char16_t* const captions[3] = {u"${default}", u"${cancel}", u"${emptied}"};
  const int r = ManagerMsgBoxEx(mainWnd, u"${tips}", u"${empty_output_tips}", captions, 3);
  if (r != 1 && r != 2) return;
  const SpeakerCode* defaults = currentProfile.channelCount == eqmodel::kChannels ? kSixChannelDefaults : kOtherDefaults;
  // Each call queues a batch of its own before the one below is created. An output whose code has
  // no menu item keeps its assignment.
  for (int ch = 0; ch < eqmodel::kChannels; ++ch) {
    const char16_t* item = SpeakerCodeToMenuItem(r == 1 ? defaults[ch] : kSpeakerNone);
    if (item) SetOutputValue(ch, item);
  }

  CommandBatch batch;
  currentProfile.lockMode = 0;
  ctl::Select(mBtnLockOutput, false);
  QueueLock(batch);
  EnableOutputButtons(true);
  currentProfile.linkMode = 0;
  QueueUnlink(batch);
  for (auto& l : currentProfile.linkOutputs) l = -1;
  ctl::Select(mBtnLinkOutput, false);
  // Only the first left subwoofer found is the source. No batch is passed because the trim command
  // below carries all the outputs.
  for (int ch = 0; ch < eqmodel::kChannels; ++ch) {
    if (currentProfile.outputs[ch] == kSpeakerSubwooferLeft) {
      CopySubwooferLevel(ch, kSpeakerSubwooferRight, nullptr);
      break;
    }
  }
  float trims[eqmodel::kChannels];
  // The command carries attenuation, so the sign flips: a gain of -6 is sent as 6. The values are
  // taken after the subwoofer copy so that they include it.
  for (int ch = 0; ch < eqmodel::kChannels; ++ch) trims[ch] = -currentProfile.channels[ch].gain;
  const std::uint8_t scene = LiveScene();
  batch.Add([this, scene, trims]() {
    cmdChannel.Trim_Ctrl(scene, 0, 0, eqmodel::kChannels - 1, trims, false);
  });
  ActivateChannelButton(0);
  batch.Queue();
}

void EqualizerManager::SetOutpuLock() {
  WriteLog(u"on %s\n", u"EqualizerManager::SetOutpuLock");
  // Only answer 1 changes the mode. With any other answer the present mode is kept, and the
  // buttons and the processor are given it again.
  if (currentProfile.lockMode) {
    const int answer = ManagerMsgBox(mainWnd, u"${tips}", u"${unlock_output_tips}");
    currentProfile.lockMode = answer == 1 ? 0 : 1;
  } else {
    const int answer = ManagerMsgBox(mainWnd, u"${tips}", u"${lock_output_tips}");
    currentProfile.lockMode = answer == 1 ? 1 : 0;
  }
  ctl::Select(mBtnLockOutput, currentProfile.lockMode != 0);
  EnableOutputButtons(currentProfile.lockMode == 0);

  CommandBatch batch;
  if (currentProfile.lockMode == 0) {
    // Linking locks the assignment, so a link does not outlive the lock: partners, button and
    // processor are all reset here.
    if (currentProfile.linkMode) {
      currentProfile.linkMode = 0;
      for (auto& l : currentProfile.linkOutputs) l = -1;
      ctl::Select(mBtnLinkOutput, false);
      QueueUnlink(batch);
    }
    ActivateChannelButton(currentProfile.currChannel);
  }
  QueueLock(batch);
  batch.Queue();
}

void EqualizerManager::SetOutputLink() {
  if (!currentProfile.IsLinkable()) {
    ctl::Select(mBtnLinkOutput, false);
    currentProfile.linkMode = 0;
    CommandBatch batch;
    QueueUnlink(batch);
    batch.Queue();
    const char16_t* const captions[3] = {u"${confirm}", nullptr, nullptr};
    ManagerMsgBoxEx(mainWnd, u"${tips}", u"${not_linkable_tips}", captions, 1);
    return;
  }
  std::int32_t count = 0;
  LinkPair pairs[kMaxLinkPairs] = {};
  const LinkSelectLauncher launch = GetLinkSelectLauncher();
  // Any result but 1 leaves the record, the buttons and the processor untouched.
  if (!launch || launch(mainWnd, &currentProfile, &count, pairs) != 1) return;

  CommandBatch batch;
  // Accepting the dialog with no pairs means unlink, and it also releases the lock that linking
  // had set.
  if (count <= 0) {
    currentProfile.linkMode = 0;
    ctl::Select(mBtnLinkOutput, false);
    currentProfile.lockMode = 0;
    ctl::Select(mBtnLockOutput, false);
    QueueLock(batch);
    EnableOutputButtons(true);
    QueueUnlink(batch);
    ActivateChannelButton(currentProfile.currChannel);
    batch.Queue();
    return;
  }

  // Old partners are cleared first; an output left out of the new selection would otherwise still
  // point at its former partner.
  for (auto& l : currentProfile.linkOutputs) l = -1;
  std::vector<std::uint8_t> list;
  int linked = 0;
  const int n = count < kMaxLinkPairs ? count : kMaxLinkPairs;
  for (int i = 0; i < n; ++i) {
    const LinkPair& pr = pairs[i];
    // Skipped pairs are not counted, which is why the command sends linked and not n. Pairs (0,1),
    // (2,2), (4,5) give the list 0, 1, 4, 5 and linked = 2.
    if (!live::ValidChannel(pr.from) || !live::ValidChannel(pr.to) || pr.from == pr.to) continue;
    currentProfile.CopyChannel(pr.from, pr.to);
    // Partners are recorded in both directions, so the link can be looked up from either output.
    currentProfile.linkOutputs[pr.from] = pr.to;
    currentProfile.linkOutputs[pr.to] = pr.from;
    // The source output first, the output that receives the copy second: the processor
    // copies each pair's first output onto its second, as the record did just now.
    list.push_back(static_cast<std::uint8_t>(pr.from));
    list.push_back(static_cast<std::uint8_t>(pr.to));
    ++linked;
  }
  currentProfile.linkMode = 1;
  ctl::Select(mBtnLinkOutput, true);
  currentProfile.lockMode = 1;
  ctl::Select(mBtnLockOutput, true);
  EnableOutputButtons(false);
  // The list is captured by value because the command may run after this function has returned. It
  // holds two entries for each linked pair.
  batch.Add([this, linked, list] {
    cmdChannel.CH_Link_Ctrl(0, 1, static_cast<std::uint8_t>(linked), list, false);
  });
  QueueLock(batch);
  ActivateChannelButton(currentProfile.currChannel);
  batch.Queue();
}

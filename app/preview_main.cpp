// A preview of the program while its main window is still being built: the skin, both
// languages, the about box and message box, and the equaliser curve of one output, read
// from the processor and edited live through the command channel.
//
// Linked to the simulated processor it is the demo; linked to hidapi-hidraw it drives a
// real processor.
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/about_wnd.h"
#include "app/dpi_ladder.h"
#include "app/language_texts.h"
#include "app/log.h"
#include "app/msg_wnd.h"
#include "app/skin_setup.h"
#include "device/hid_cmd_channel.h"
#include "device/reply_records.h"
#include "eqgraph/response_engine.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/appmsg.h"
#include "platform/devnotify.h"
#include "platform/format.h"
#include "platform/termination.h"
#include "toolkit/manager.h"
#include "toolkit/window.h"

using namespace DuiLib;

namespace {

constexpr int kChannels = 6;
constexpr int kBands = 31;
// Points per curve; Refresh lays the outputs end to end in buffers of 6 x 512 = 3072 values.
constexpr int kPoints = 512;

// Third-octave centres of the 31 bands.
constexpr int kBandFreq[kBands] = {20,   25,   31,   40,   50,   63,   80,    100,   125,   160,   200,
                                   250,  315,  400,  500,  630,  800,  1000,  1250,  1600,  2000,  2500,
                                   3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

// The caption strip of 44 matches the header row's height. InitWindow, OnClick and SetText find or
// compare controls by the names given here, so renaming one needs the same change there. The Curve
// tag is built by CreateControl.
const char16_t kLayout[] = uR"(<Window size="1000,560" caption="0,0,0,44" roundcorner="6,6">
  <Font id="0" name="WenQuanYi Micro Hei" size="12" default="true"/>
  <Font id="1" name="WenQuanYi Micro Hei" size="14" bold="true"/>
  <Default name="Button" value="height=&quot;28&quot; width=&quot;96&quot; textcolor=&quot;#FFE4E7EB&quot; normalimage=&quot;file='img/btn_normal.png' corner='4,4,4,4'&quot; hotimage=&quot;file='img/btn_hot.png' corner='4,4,4,4'&quot; pushedimage=&quot;file='img/btn_pushed.png' corner='4,4,4,4'&quot;"/>
  <VerticalLayout bkcolor="#FF1B1E24" inset="1,1,1,1">
    <HorizontalLayout height="44" inset="16,8,8,8" childpadding="10" bkcolor="#FF252A33">
      <Label text="Zivra DSP Audio" font="1" width="160" textcolor="#FFE4E7EB"/>
      <Label name="state" text="" textcolor="#FF9AA3AE" endellipsis="true"/>
      <Button name="btn_prev_ch" text="&lt;" width="28"/>
      <Label name="channel" text="" width="110" align="center" textcolor="#FFE4E7EB"/>
      <Button name="btn_next_ch" text="&gt;" width="28"/>
      <Button name="btn_connect" text="&#x21BB;" width="40"/>
      <Button name="btn_language" text="中文 / EN"/>
      <Button name="btn_about" text="${about}"/>
      <Button name="closebtn" width="28" text="" normalimage="img/close_normal.png" hotimage="img/close_hot.png" pushedimage="img/close_pushed.png"/>
    </HorizontalLayout>
    <Control height="1" bkcolor="#FF343A46"/>
    <HorizontalLayout inset="12,12,12,8">
      <Curve name="eq_curve" curvecolor="#FFE5484D,#FFF5A524,#FF46A758,#FF3E63DD,#FFAB4ABA,#FFE93D82" currentcurvecolor="#FF19B3C7" selectcolor="#FF19B3C7"/>
    </HorizontalLayout>
    <Label name="hint" height="26" textpadding="16,0,16,0" textcolor="#FF9AA3AE" text=""/>
  </VerticalLayout>
</Window>)";

// Owns the command channel and the band values of the six outputs. Edits go from the curve into
// mBands and out through the channel; replies come back as window messages, update mBands and lead
// to a redraw. OnFinalMessage only asks the loop to quit, so main deletes the window after the
// loop.
class CPreviewWnd : public WindowImplBase {
 public:
  CPreviewWnd() {
    // Starts each output flat (gain 0, Q 5.8) at the table's centres, so there is a curve to draw
    // without a device.
    for (auto& ch : mBands)
      for (int b = 0; b < kBands; ++b) ch[b] = EqBand(0.0f, 5.8f, kBandFreq[b], true);
  }

  LPCTSTR GetWindowClassName() const override { return u"ZivraPreviewWnd"; }
  CDuiString GetSkinFile() override { return kLayout; }

  CControlUI* CreateControl(DuiStr tag) override {
    // Makes the control that InitWindow later finds as "eq_curve"; the static_cast there relies on
    // this tag giving a UIEqualizer.
    if (tag == u"Curve") return UIEqualizer::CreateInstance();
    return nullptr;
  }

  void InitWindow() override {
    ApplyDpiLadder(&m_pm);
    mCurve = static_cast<UIEqualizer*>(m_pm.FindControl(u"eq_curve"));
    // The channel must know the window before Connect runs, as its replies are handled as messages
    // to this window.
    mChannel.SetMainWindow(GetHWND());
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_HID;
    mNotify = RegisterDeviceNotification(GetHWND(), &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    SetText(u"hint", u"Drag a band point to change its gain (and frequency); the change goes to the processor at once.");
    // SIGTERM and SIGINT close the window as its close button does, so the device is told
    // the PC leaves and the log ends with the closing lines.
    platform::InstallTerminationHandler(GetHWND());
    Connect();
  }

  void OnFinalMessage(HWND hWnd) override {
    if (mNotify) UnregisterDeviceNotification(mNotify);
    // The queue is stopped before the device is closed, in the same order as on removal, and both
    // happen before the base's final handling.
    mChannel.DisableCmdQueue();
    mChannel.CloseHIDDevice(false);
    WindowImplBase::OnFinalMessage(hWnd);
    PostQuitMessage(0);
  }

  void OnClick(TNotifyUI& msg) override {
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == u"btn_about") {
      ShowAboutWnd(GetHWND(), mDevice);
    } else if (name == u"btn_language") {
      ToggleLanguage([this] { m_pm.Invalidate(); });
      ShowState();
    } else if (name == u"btn_connect") {
      Connect();
    } else if (name == u"btn_prev_ch" || name == u"btn_next_ch") {
      // Wraps both ways. Going back adds 5 instead of subtracting 1, which keeps the remainder
      // from turning negative: from 0, (0 + 5) % 6 = 5.
      mCurrent = (mCurrent + (name == u"btn_next_ch" ? 1 : kChannels - 1)) % kChannels;
      Refresh(-1);
    } else {
      WindowImplBase::OnClick(msg);
    }
  }

  void Notify(TNotifyUI& msg) override {
    // The curve already holds the edited band; it is copied into mBands, sent to the device and
    // redrawn with the band still selected. The band number is checked because it indexes both
    // arrays.
    if (msg.sType == u"equalizer_eq" && mCurve) {
      const int band = static_cast<int>(msg.wParam);
      if (band >= 0 && band < kBands) {
        mBands[mCurrent][band] = mCurve->mBands[band];
        const EqBand& b = mBands[mCurrent][band];
        mChannel.EQ_Ctrl(0, 0, static_cast<std::uint8_t>(mCurrent), static_cast<std::uint8_t>(band),
                         static_cast<std::uint16_t>(b.freq), b.q, b.gain, false);
        Refresh(band);
      }
      return;
    }
    WindowImplBase::Notify(msg);
  }

  LRESULT HandleCustomMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL& handled) override {
    handled = TRUE;
    if (msg == WM_DSP_VALUE && (wp == 0x06)) {
      auto* r = reinterpret_cast<EqBandValue*>(lp);
      // Channel and band index mBands, so they are checked first. The record is freed either way,
      // since this handler owns it.
      if (r->ch >= 0 && r->ch < kChannels && r->band >= 0 && r->band < kBands)
        mBands[r->ch][r->band] = EqBand(r->gain, r->q, r->freq, true);
      std::free(r);
      // One redraw serves a burst of replies: the flag keeps a single kRefreshMsg pending, where
      // reading 6 x 31 = 186 bands could otherwise queue one for each.
      if (!mRefreshQueued) {
        mRefreshQueued = true;
        ::PostMessage(GetHWND(), kRefreshMsg, 0, 0);
      }
      return 0;
    }
    if (msg == WM_DSP_VALUE || msg == WM_MCU_VALUE) {
      if (msg == WM_MCU_VALUE && wp == 8) {
        // The fields are copied into mDevice because the record is freed just below.
        auto* r = reinterpret_cast<HandshakeInfo*>(lp);
        mDevice.model = r->model;
        mDevice.masterVersion = r->master_version;
        mDevice.slaveVersion = r->slave_version;
        ShowState();
      }
      // Every other reply kind carries a record except the single-value ones, which the
      // preview does not ask for.
      if (msg == WM_MCU_VALUE && wp != 145) std::free(reinterpret_cast<void*>(lp));
      return 0;
    }
    if (msg == kRefreshMsg) {
      // Cleared before drawing, so that a reply handled later can queue the next redraw.
      mRefreshQueued = false;
      Refresh(-1);
      return 0;
    }
    if (msg == WM_DEVICECHANGE) {
      const auto* b = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lp);
      const std::u16string name = b ? std::u16string(b->dbcc_name) : std::u16string();
      const bool ours = name.find(u"HID") != std::u16string::npos && name.find(u"0483") != std::u16string::npos &&
                        name.find(u"5750") != std::u16string::npos;
      if (ours && wp == DBT_DEVICEARRIVAL) Connect();
      // Resetting mDevice forgets the model and versions of the device that left. mBands is kept,
      // so the curve holds its shape.
      if (ours && wp == DBT_DEVICEREMOVECOMPLETE) {
        mChannel.DisableCmdQueue();
        mChannel.CloseHIDDevice(false);
        mDevice = AboutDeviceInfo{};
        ShowState();
      }
      return 0;
    }
    handled = FALSE;
    return 0;
  }

 private:
  static constexpr UINT kRefreshMsg = WM_USER + 300;

  void SetText(const char16_t* control, const std::u16string& text) {
    if (CControlUI* c = m_pm.FindControl(control)) c->SetText(text);
  }

  void ShowState() {
    LanguageTexts& t = LanguageTexts::Instance();
    // A negative model stands for disconnected; the handshake reply sets the real one.
    if (mDevice.model < 0) {
      SetText(u"state", t.GetText(u"${btn_disconnected}"));
    } else {
      SetText(u"state", fmt16::FormatW(u"%s   %d   %s v%d.%d", t.GetText(u"${btn_connected}"), mDevice.model,
                                       t.GetText(u"${version}"), mDevice.masterVersion, mDevice.slaveVersion));
    }
  }

  // Also serves as the reconnection, from the button and on device arrival, so it first forgets
  // the old device. Opening and handshake must both succeed before bands are requested; on failure
  // the device is closed and the held bands are drawn. On success the values arrive later, through
  // HandleCustomMessage.
  void Connect() {
    mDevice = AboutDeviceInfo{};
    mChannel.OpenHIDDevice();
    if (!mChannel.IsConnected() || !mChannel.Hand_Connect()) {
      mChannel.CloseHIDDevice(false);
      ShowState();
      Refresh(-1);
      return;
    }
    // The queue is enabled before the requests are made. Each output takes four, for bands 0-7,
    // 8-15, 16-23 and 24-30, the last cut from 31 to 30 by the minimum; that makes 24 in total.
    mChannel.EnableCmdQueue();
    // One report carries at most eight bands.
    for (int ch = 0; ch < kChannels; ++ch)
      for (int first = 0; first < kBands; first += 8)
        mChannel.Get_EQ(0, 0, static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(first),
                        static_cast<std::uint8_t>(std::min(first + 7, kBands - 1)));
    ShowState();
  }

  // `selected` is the band to mark, or -1 for none. Each call recomputes the curves of the six
  // outputs from mBands, not just the edited one.
  void Refresh(int selected) {
    SetText(u"channel", fmt16::FormatW(u"CH %d", mCurrent + 1));
    if (!mCurve) return;
    using namespace FilterMath;
    const ResponseGrid& grid = ResponseGrid::Standard();
    // Output ch starts at ch * 512 in both buffers: point 10 of output 2 sits at 1034.
    std::vector<double> x(static_cast<size_t>(kChannels) * kPoints), y(x.size());
    const CrossoverFilter off{20.0, 0, 1, true};
    for (int ch = 0; ch < kChannels; ++ch) {
      PeakingBand bands[kBands];
      for (int b = 0; b < kBands; ++b)
        bands[b] = PeakingBand{static_cast<double>(mBands[ch][b].freq), mBands[ch][b].gain, mBands[ch][b].q};
      ChannelResponse(grid, off, off, bands, kBands, nullptr, nullptr, y.data() + ch * kPoints);
      for (int i = 0; i < kPoints && i < grid.size(); ++i) x[static_cast<size_t>(ch * kPoints + i)] = grid.frequencies()[i];
    }
    std::int32_t visible[kChannels] = {1, 1, 1, 1, 1, 1};
    mCurve->setEqData(mBands[mCurrent], kBands, selected);
    mCurve->setResponseCurves(x.data(), y.data(), kChannels, mCurrent, visible, 0);
  }

  HidCmdChannel mChannel;
  UIEqualizer* mCurve = nullptr;
  HDEVNOTIFY mNotify = nullptr;
  AboutDeviceInfo mDevice;
  EqBand mBands[kChannels][kBands];
  int mCurrent = 0;
  bool mRefreshQueued = false;
};

}  // namespace

int main() {
  // The log, the resources and the languages are set up before the window, whose layout already
  // uses skin images and a text key.
  InitLogFromWorkingDirectory();
  CPaintManagerUI::SetInstance(nullptr);
  InitResource();
  ConnectLanguageTexts(nullptr);
  LoadStartupLanguages();
  auto* wnd = new CPreviewWnd();
  wnd->Create(nullptr, u"Zivra DSP Audio", UI_WNDSTYLE_FRAME, 0);
  wnd->CenterWindow();
  wnd->ShowWindow(true, true);
  CPaintManagerUI::MessageLoop();
  // The handler was installed on this window, so it is removed before the window is deleted.
  platform::RemoveTerminationHandler();
  delete wnd;
  CPaintManagerUI::Term();
  return 0;
}

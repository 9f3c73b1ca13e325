/*
 * Builds the about box and runs it modally. ShowAboutWnd creates the window object on the heap and
 * hands it to dialog_frame::Run; InitWindow then scales the layout and fills the labels once, and
 * OnClick turns a button into the modal result. The device values are copied at construction, so
 * the box shows the state at launch.
 */
#include "app/shell/about_wnd.h"

#include "app/shell/dialog_frame.h"
#include "app/shell/dpi_ladder.h"
#include "app/shell/language_texts.h"
#include "app/shell/msg_wnd.h"
#include "platform/format.h"
#include "platform/wstr.h"

using namespace DuiLib;

namespace {

constexpr size_t kLineUnits = 265;

std::u16string Cut(std::u16string s) {
  s.resize(wstr::WideCutLength(s, kLineUnits));
  return s;
}

std::u16string Text(const char16_t* key) { return LanguageTexts::Instance().GetText(key); }

}  // namespace

// The base's message map sends "click" to OnClick.
CAboutWnd::CAboutWnd(const AboutDeviceInfo& device) : m_device(device) {}

DuiLib::LPCTSTR CAboutWnd::GetWindowClassName() const { return u"AboutWnd"; }

// Ends the object's life, so the object must come from new and nothing may use a member
// afterwards. Run also calls this, with a null handle, when no window was created.
void CAboutWnd::OnFinalMessage(HWND hWnd) {
  WindowImplBase::OnFinalMessage(hWnd);
  delete this;
}

CDuiString CAboutWnd::GetSkinFile() { return u"XML_ABOUT"; }

std::u16string CAboutWnd::FirmwareLine(const AboutDeviceInfo& d) {
  if (d.model == -1) return Cut(fmt16::FormatW(u"%s %s", kAboutModelName, Text(u"${dsp_disconnect}")));
  // Master 3 and slave 2 make the line end in "v3.2".
  return Cut(fmt16::FormatW(u"%s %s v%d.%d", kAboutModelName, Text(u"${version}"), d.masterVersion, d.slaveVersion));
}

std::u16string CAboutWnd::SoftwareLine() {
  return Cut(fmt16::FormatW(u"%s %s", Text(u"${soft_version}"), kSoftwareVersion));
}

std::u16string CAboutWnd::InnerFirmwareLine() {
  return Cut(fmt16::FormatW(u"%s v%d.%d", Text(u"${inner_fw_version}"), kInnerFirmwareMajor, kInnerFirmwareMinor));
}

void CAboutWnd::InitWindow() {
  ApplyDpiLadder(&m_pm);
  m_pCloseBtn = m_pm.FindControl(u"closebtn");
  if (CControlUI* c = m_pm.FindControl(u"fw_version")) c->SetText(FirmwareLine(m_device));
  if (CControlUI* c = m_pm.FindControl(u"soft_version")) c->SetText(SoftwareLine());
  if (CControlUI* c = m_pm.FindControl(u"inner_fw_version")) {
    c->SetVisible(true);
    c->SetText(InnerFirmwareLine());
  }
  if (CControlUI* c = m_pm.FindControl(u"company_title")) c->SetText(kCompanyTitle);
}

void CAboutWnd::OnClick(TNotifyUI& msg) {
  // The null test matters: when the layout has no "closebtn", m_pCloseBtn is null too, and a click
  // without a sender would otherwise match it and close the box.
  if (msg.pSender && msg.pSender == m_pCloseBtn) {
    Close(0);
    return;
  }
  const int result = msg.pSender ? dialog_frame::ResultForButton(msg.pSender->GetName()) : -1;
  if (result >= 0) Close(static_cast<UINT>(result));
}

LRESULT CAboutWnd::OnSysCommand(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

LRESULT CAboutWnd::HandleCustomMessage(UINT, WPARAM, LPARAM, BOOL& bHandled) {
  bHandled = FALSE;
  return 0;
}

int ShowAboutWnd(HWND hParent, const AboutDeviceInfo& device) {
  return dialog_frame::Run(new CAboutWnd(device), hParent, kMsgWndName);
}

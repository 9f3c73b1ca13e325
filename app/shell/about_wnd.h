// The about box: the processor's model and firmware (or that none is connected), the
// program's version, the built-in firmware's version and the maker's title.
#pragma once

#include "toolkit/window.h"

// What the about box reads of the live settings record.
struct AboutDeviceInfo {
  int model = -1;  // -1: no valid device
  int masterVersion = 0;
  int slaveVersion = 0;
};

class CAboutWnd : public DuiLib::WindowImplBase {
 public:
  explicit CAboutWnd(const AboutDeviceInfo& device);

  DuiLib::LPCTSTR GetWindowClassName() const override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  // The four lines as the box shows them (each cut at 265 UTF-16 units), in the current
  // language.
  static std::u16string FirmwareLine(const AboutDeviceInfo& device);
  static std::u16string SoftwareLine();
  static std::u16string InnerFirmwareLine();

 private:
  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  AboutDeviceInfo m_device;
};

inline constexpr char16_t kAboutModelName[] = u"zivra dsp";
inline constexpr char16_t kSoftwareVersion[] = u"v6.7.8";
inline constexpr char16_t kCompanyTitle[] = u"Zivra DSP Audio";
constexpr int kInnerFirmwareMajor = 15;
constexpr int kInnerFirmwareMinor = 1;

int ShowAboutWnd(HWND hParent, const AboutDeviceInfo& device);
// The live settings record (anything with model, masterVersion and slaveVersion).
template <class Profile>
int ShowAboutWnd(HWND hParent, const Profile* profile) {
  AboutDeviceInfo d;
  if (profile) {
    d.model = static_cast<int>(profile->model);
    d.masterVersion = static_cast<int>(profile->masterVersion);
    d.slaveVersion = static_cast<int>(profile->slaveVersion);
  }
  return ShowAboutWnd(hParent, d);
}

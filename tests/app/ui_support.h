// Shared set-up for the window tests: the real skin archive, its registry and both
// language tables on the toolkit, and input sent to windows through Qt's event path.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <functional>
#include <string>

#include "app/shell/language_texts.h"
#include "app/shell/skin_setup.h"
#include "toolkit/host_widget.h"
#include "toolkit/manager.h"
#include "toolkit/window.h"
#include "toolkit/testing/ui_driver.h"
#include "toolkit/window_internal.h"

namespace uitest {

inline void SetUpSkin() {
  static bool done = false;
  if (done) return;
  done = true;
  DuiLib::driver::UiDriver::Init();
  InitResource();
  ConnectLanguageTexts(nullptr);
  LanguageTexts::Instance().LoadLanguage(u"lan/lan_cn.xml", u"cn_zh");
  LanguageTexts::Instance().LoadLanguage(u"lan/lan_en.xml", u"en");
  LanguageTexts::Instance().SetLanguage(u"en");
}

inline QWidget* Host(DuiLib::CWindowWnd* w) { return w ? static_cast<QWidget*>(w->GetHost()) : nullptr; }

inline DuiLib::CPaintManagerUI* Manager(DuiLib::CWindowWnd* w) {
  auto* b = dynamic_cast<DuiLib::WindowImplBase*>(w);
  return b ? b->GetPaintManager() : nullptr;
}

inline DuiLib::CControlUI* Find(DuiLib::CWindowWnd* w, const char16_t* name) {
  auto* pm = Manager(w);
  if (!pm) return nullptr;
  pm->UpdateLayout();
  return pm->FindControl(name);
}

inline bool Click(DuiLib::CWindowWnd* w, const char16_t* name) {
  DuiLib::CControlUI* c = Find(w, name);
  if (!c) return false;
  DuiLib::driver::UiDriver::Click(c);
  return true;
}

inline void Key(DuiLib::CWindowWnd* w, WPARAM vk) { DuiLib::driver::UiDriver::Key(w, vk); }

// The next modal window, once its loop runs, is handed to fn.
inline void AnswerNextModal(std::function<void(DuiLib::CWindowWnd*)> fn) {
  DuiLib::driver::UiDriver::OnNextModal(std::move(fn));
}

inline std::u16string Text(DuiLib::CWindowWnd* w, const char16_t* name) {
  DuiLib::CControlUI* c = Find(w, name);
  return c ? c->GetText() : u"<missing>";
}

inline bool Visible(DuiLib::CWindowWnd* w, const char16_t* name) {
  DuiLib::CControlUI* c = Find(w, name);
  return c && c->IsVisible();
}

// Paints the window into an image of its size.
inline QImage Render(DuiLib::CWindowWnd* w) {
  QWidget* host = Host(w);
  if (!host) return {};
  if (auto* pm = Manager(w)) pm->UpdateLayout();
  return host->grab().toImage();
}

}  // namespace uitest

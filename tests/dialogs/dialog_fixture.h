// The dialogs on the real skin, over an equaliser manager connected to the simulated
// processor with its command queue on; input goes through the test driver.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/equalizer_manager.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "sim/sim_control.h"
#include "tests/app/ui_support.h"
#include "tests/support/connected_manager.h"
#include "tests/support/pump.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/slider.h"

namespace dlgtest {

using DuiLib::driver::UiDriver;

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
    manager_.Connect();
  }
  void TearDown() override { manager_.Disconnect(); }

  // The queued commands reach the processor on the command worker's thread: tests pump
  // the UI until what they check holds.
  static bool PumpUntil(const std::function<bool()>& done, std::string_view what = {},
                        std::source_location where = std::source_location::current()) {
    return testsupport::PumpUntil(done, what, where);
  }

  template <class T = DuiLib::CControlUI>
  static T* Get(DuiLib::CWindowWnd* w, const char16_t* name) {
    auto* c = dynamic_cast<T*>(uitest::Find(w, name));
    EXPECT_NE(c, nullptr) << "missing control";
    return c;
  }

  // Clicks into the edit, replaces its text by typing and presses `key` (Return by default).
  static void TypeInto(DuiLib::CWindowWnd* w, const char16_t* edit, const std::u16string& text,
                       WPARAM key = VK_RETURN) {
    auto* e = Get<DuiLib::CEditUI>(w, edit);
    if (!e) return;
    if (!e->IsEditing()) UiDriver::Click(e);
    e->SetSel(0, -1);
    UiDriver::Type(w, text);
    if (key) UiDriver::Key(w, key);
  }

  // Keys pressed while the edit is open (the arrows step or move the focus).
  static void KeyIn(DuiLib::CWindowWnd* w, const char16_t* edit, WPARAM vk) {
    auto* e = Get<DuiLib::CEditUI>(w, edit);
    if (!e) return;
    if (!e->IsEditing()) UiDriver::Click(e);
    UiDriver::Key(w, vk);
  }

  // Presses the slider's thumb and drags it to `fraction` of the track, then releases.
  static void DragSlider(DuiLib::CSliderUI* s, double fraction) {
    const RECT thumb = s->GetThumbRect();
    const RECT pos = s->GetPos();
    const POINT from{(thumb.left + thumb.right) / 2 - pos.left, (thumb.top + thumb.bottom) / 2 - pos.top};
    UiDriver::Press(s, from);
    const POINT to{static_cast<LONG>((pos.right - pos.left) * fraction), from.y};
    UiDriver::Move(s, to, true);
    UiDriver::Release(s, to);
  }

  testsupport::ConnectedManager manager_;
};

}  // namespace dlgtest

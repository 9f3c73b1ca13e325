// The main window's layouts with the equaliser manager, every notification going through
// the main window's own dispatch, on the simulated processor. The fixture connects, reads
// all values, and then reads back the commands each user action queued, in order, as
// short descriptions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "eqgraph/ui_equalizer.h"
#include "sim/sim_control.h"
#include "tests/core/main_test_window.h"
#include "toolkit/testing/ui_driver.h"

namespace livetest {

// One command as the processor received it, e.g. "EQ ch2 b10 f1000 q5.8 g4.0",
// "Bypass ch2 0", "HP ch0 f300 s2 t3", "Trim ch3 16", "Link 1 [1 0 3 2]".
std::string Describe(const sim::Request& r);

class LiveEdit : public ::testing::Test {
 protected:
  // The paint manager's DPI the window opens with.
  virtual int Dpi() const { return 96; }
  void SetUp() override;
  void TearDown() override;

  // Waits until every command queued so far has reached the processor and returns their
  // descriptions since the last call (the read-all excluded).
  std::vector<std::string> Sent();

  DuiLib::CControlUI* Find(const std::u16string& name);
  template <typename T>
  T* FindAs(const std::u16string& name) {
    return dynamic_cast<T*>(Find(name));
  }
  std::u16string Text(const std::u16string& name);
  bool Selected(const std::u16string& name);

  // User input through the window's event path.
  void Click(const std::u16string& name);
  // Focus the edit, replace its text by typing, press Return.
  void TypeReturn(const std::u16string& name, const std::u16string& text);
  // Focus the edit, replace its text, then move the focus away (its killfocus commits).
  void TypeLeave(const std::u16string& name, const std::u16string& text);
  void Wheel(const std::u16string& name, int notches);
  void Key(const std::u16string& name, WPARAM vk);
  bool Pick(const std::u16string& combo, int index);
  // Drags a slider's thumb to the point nearest a value (press on the thumb, one move,
  // release) and returns the value it took.
  int DragSlider(const std::u16string& name, int value);
  // Drags band `band`'s point on the curve to (freq, gain) in the plot.
  void DragBand(int band, int freq, float gain);
  // Moves the pointer over band `band`'s point without pressing.
  void HoverBand(int band);
  // Presses and releases the pointer on a band's point without moving it.
  void ClickBand(int band);

  // Links channels through the link button and the dialog: the pairs' boxes 0.. in the
  // dialog are ticked per `boxes`.
  void LinkThroughDialog(const std::vector<int>& boxes, bool rightToLeft = false);

  EqualizerManager& M() { return win_->manager; }
  DspProfile& Live() { return win_->manager.currentProfile; }
  UIEqualizer* Curve() { return win_->manager.mEqualizer; }
  DuiLib::CWindowWnd* Window() { return win_.get(); }

  std::unique_ptr<coretest::MainTestWindow> win_;

 private:
  int marker_ = -11;
};

// Message box answers for the next modal window: clicks the named button.
void AnswerWith(const std::u16string& button);

}  // namespace livetest

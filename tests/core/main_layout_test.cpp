// The main window's two layouts hold every control name the program uses, once, with the
// index of an indexed control as its user data, and the ranges and items the manager
// relies on.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <string>

#include "core/equalizer_manager.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"
#include "tests/app/ui_support.h"
#include "tests/core/main_test_window.h"

using namespace DuiLib;

namespace {

// name -> user data, over both layout files; fails on a name given twice.
std::map<std::string, std::string> NamesInLayouts() {
  // One map serves both files, so a name used once in each counts as given twice. User data is
  // kept as text, empty where the attribute is absent.
  std::map<std::string, std::string> names;
  for (const char* file : {"/xml/main.xml", "/xml/channel_settings.xml"}) {
    pugi::xml_document doc;
    // This check does not stop the function: a file that fails to load is reported by its path and
    // the loop goes on to the other one.
    EXPECT_TRUE(doc.load_file((std::string(ZIVRA_SKIN_SOURCE_DIR) + file).c_str())) << file;
    for (pugi::xpath_node n : doc.select_nodes("//*[@name]")) {
      const std::string tag = n.node().name();
      // Names on these two elements are left out, so they neither pass for controls nor clash with
      // one.
      if (tag == "Font" || tag == "Default") continue;
      const std::string name = n.node().attribute("name").value();
      // On a repeated name the later element's user data replaces the earlier one's, so the index
      // check in the test below sees the last of them.
      EXPECT_FALSE(names.count(name)) << "twice: " << name;
      names[name] = n.node().attribute("userdata").value();
    }
  }
  return names;
}

// Both ends are included: a stem with 0 and 5 gives six names, ending in 0 to 5.
std::vector<std::string> Family(const char* stem, int first, int last) {
  std::vector<std::string> out;
  for (int i = first; i <= last; ++i) out.push_back(stem + std::to_string(i));
  return out;
}

}  // namespace

// The index matters because a handler takes it from the control's user data and not from its name:
// eq_gain_17 has to carry "17", or an edit would go to another band. Repeated names are reported
// inside NamesInLayouts, so the checks here cover presence and index.
TEST(MainLayout, EveryNameTheProgramUsesIsThereOnceWithItsIndex) {
  const auto names = NamesInLayouts();
  // These are checked for presence alone; their user data is not compared.
  const char* singles[] = {
      "btnConnect", "btn_advance", "btn_input_source", "equalizer", "edit_main_volume", "slider_main_volume",
      "main_mute", "comb_ch_unit", "hp_type", "lp_type", "hp_freq", "lp_freq", "hp_slop", "lp_slop",
      "btn_reset_eq", "btn_bypass", "btn_arg_eq", "btn_reset_output", "btn_lock_output", "btn_link_output",
      "btn_option", "btn_scene", "channel_settings", "edt_dpi", "btnDpi", "closebtn", "minbtn", "maxbtn",
      "restorebtn", "source_opt", "source_coax", "source_bt", "source_aux", "source_low", "source_hi", "source_dmp"};
  for (const char* s : singles) EXPECT_TRUE(names.count(s)) << s;

  // The range includes both ends, and speaker_ counts from 1 where the others count from 0. An
  // optional member may be absent, but one that is there must still carry its index.
  struct Stem {
    const char* stem;
    int first, last;
    bool optional;
  } families[] = {
      {"eq_freq_", 0, 30, false},         {"eq_q_", 0, 30, false},           {"eq_gain_", 0, 30, false},
      {"eq_slider_", 0, 30, false},       {"pt_enable_", 0, 30, false},      {"ch_show_", 0, 5, false},
      {"ch_enable_", 0, 5, false},        {"ch_output_btn_", 0, 5, false},   {"slider_ch_volume_", 0, 5, false},
      {"ch_volume_bg_", 0, 5, false},     {"edit_ch_volume_", 0, 5, false},  {"ch_mute_", 0, 5, false},
      {"ch_phase_", 0, 5, false},         {"slider_ch_delay_", 0, 5, false}, {"delay_lable_", 0, 5, true},
      {"edit_ch_delay_", 0, 5, false},    {"control_empty_", 0, 5, true},    {"option_ch_in1_", 0, 5, false},
      {"option_ch_in2_", 0, 5, false},    {"option_ch_in3_", 0, 5, false},   {"option_ch_in4_", 0, 5, false},
      {"input_123_", 0, 5, false},        {"input_456_", 0, 5, false},       {"speaker_", 1, 24, false},
  };
  for (const auto& f : families) {
    for (int i = f.first; i <= f.last; ++i) {
      const std::string name = f.stem + std::to_string(i);
      auto it = names.find(name);
      if (it == names.end()) {
        EXPECT_TRUE(f.optional) << "missing " << name;
        // There is no entry to compare, and reading through the end iterator would be undefined.
        continue;
      }
      // The comparison is of text, so for index 5 both an empty attribute and "05" fail.
      EXPECT_EQ(it->second, std::to_string(i)) << name;
    }
  }
  // Inputs 5 and 6 have no boxes: the manager binds none for them.
  for (const auto& n : Family("option_ch_in5_", 0, 5)) EXPECT_FALSE(names.count(n)) << n;
  for (const auto& n : Family("option_ch_in6_", 0, 5)) EXPECT_FALSE(names.count(n)) << n;
}

// Builds a new window for each test. The message box hooks go in before Open because opening the
// window also binds the manager.
class MainWindowLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    coretest::InstallMessageBoxHooks();
    wnd_ = new coretest::MainTestWindow;
    wnd_->Open();
  }
  void TearDown() override {
    // Close runs what is still queued after the native window is destroyed, so the object may be
    // deleted only after it.
    wnd_->Close();
    delete wnd_;
  }
  // Gives null both for an unknown name and for a control of another class, so one ASSERT_TRUE on
  // the result covers both.
  template <typename T>
  T* Get(const char16_t* name) {
    return dynamic_cast<T*>(wnd_->PM().FindControl(name));
  }
  coretest::MainTestWindow* wnd_ = nullptr;
};

// Open is called with its default of 96 DPI, so the client area has the unscaled size of the
// layout.
TEST_F(MainWindowLayout, BuildsAt1230By650WithTheRangesAndItemsTheManagerUses) {
  const RECT rc = wnd_->GetClientRect();
  EXPECT_EQ(rc.right - rc.left, 1230);
  EXPECT_EQ(rc.bottom - rc.top, 650);
  for (int b = 0; b < 31; ++b) {
    auto* s = Get<CSliderUI>(fmt16::FormatW(u"eq_slider_%d", b).c_str());
    ASSERT_TRUE(s);
    // The range is not symmetric about zero: it reaches 180 steps down but 120 up.
    EXPECT_EQ(s->GetMinValue(), -180);
    EXPECT_EQ(s->GetMaxValue(), 120);
    // With this set the slider also notifies while its thumb is dragged, not just when it is let
    // go.
    EXPECT_TRUE(s->IsSendMove());
  }
  for (int c = 0; c < 6; ++c) {
    auto* d = Get<CSliderUI>(fmt16::FormatW(u"slider_ch_delay_%d", c).c_str());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->GetMinValue(), 0);
    EXPECT_EQ(d->GetMaxValue(), 15000);
    EXPECT_TRUE(d->IsSendMove());
    auto* v = Get<CSliderUI>(fmt16::FormatW(u"slider_ch_volume_%d", c).c_str());
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->IsSendMove());
  }
  auto* main = Get<CSliderUI>(u"slider_main_volume");
  ASSERT_TRUE(main);
  // Just the lower end is checked for the main volume; the upper end is left open here.
  EXPECT_EQ(main->GetMinValue(), -60);
  EXPECT_TRUE(main->IsSendMove());
  // Items are picked by position, so a changed count points to an item added or dropped in the
  // layout. The item texts are not compared.
  for (const char16_t* combo : {u"hp_type", u"lp_type"}) EXPECT_EQ(Get<CComboUI>(combo)->GetCount(), 4);
  for (const char16_t* combo : {u"hp_slop", u"lp_slop"}) EXPECT_EQ(Get<CComboUI>(combo)->GetCount(), 9);
  EXPECT_EQ(Get<CComboUI>(u"comb_ch_unit")->GetCount(), 3);
  EXPECT_EQ(Get<CComboUI>(u"comb_ch_unit")->GetCurSel(), 0);
  EXPECT_EQ(Get<CComboUI>(u"btn_input_source")->GetCount(), 7);
  // The cast succeeds only if the window's CreateControl made the program's own class for this
  // element.
  EXPECT_TRUE(Get<UIEqualizer>(u"equalizer"));
}

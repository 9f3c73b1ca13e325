// The scene dialog on the simulated processor: saving, loading and deleting scenes as a
// user does it (rows, buttons, the name box, the questions and the loading box), then
// reading back what the processor stored.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "dialogs/loading_wnd.h"
#include "toolkit/edit.h"

#include <QLineEdit>
#include "scene_fixture.h"

namespace scenetest {
namespace {

using SceneDialog = SceneFixture;

// Makes a box the active window, as the window system does with a new modal box (the
// offscreen platform leaves it inactive, so typed keys would miss its edit).
void Activate(CWindowWnd* w) {
  QApplication::setActiveWindow(uitest::Host(w));
  UiDriver::Pump();
}

// Types into the box's open line editor, key by key through Qt's key handling.
void TypeInto(CWindowWnd* w, const std::u16string& text) {
  QLineEdit* line = uitest::Host(w)->findChild<QLineEdit*>();
  ASSERT_NE(line, nullptr);
  for (char16_t ch : text) {
    // "\b" is the backspace key.
    const int key = ch == u'\b' ? Qt::Key_Backspace : 0;
    const QString s = ch == u'\b' ? QString() : QString(QChar(static_cast<ushort>(ch)));
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, s);
    QApplication::sendEvent(line, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, s);
    QApplication::sendEvent(line, &release);
  }
}

// Waits inside the running dialog until `done` holds, then closes the dialog with its
// "cancel_btn" (which logs and closes with 0).
void FinishAndExit(CWindowWnd* dlg, const std::function<bool()>& done) {
  testsupport::PumpUntil(done);
  ClickName(dlg, u"cancel_btn");
}

TEST_F(SceneDialog, SavingIntoAnEmptySlotAsksForTheNameAndStoresTheLiveSettings) {
  m().cmdChannel.Mute_Ch_Ctrl(0, 0, 2, 2, std::vector<std::uint8_t>{1}, true);  // live differs from the factory scene
  sim::ClearTrace();
  std::vector<std::u16string> notices;
  std::u16string prefill = u"<none>";
  bool loadingSeen = false;
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    EXPECT_EQ(TextOf(dlg, u"MessageTitle"), u"Save as scene");
    EXPECT_EQ(TextOf(dlg, u"confirm_btn"), u"Save");
    PickRow(dlg, 6);
    UiDriver::OnNextModal([&](CWindowWnd* nameBox) {  // no overwrite question for an empty slot
      EXPECT_EQ(std::u16string(nameBox->GetWindowClassName()), u"NameMsgWnd");
      prefill = TextOf(nameBox, u"name_edt");
      // Modal windows take the hooks in the order they open: the loading box, then the
      // notice shown on the processor's acknowledgement.
      UiDriver::OnNextModal([&](CWindowWnd* loading) {
        loadingSeen = std::u16string(loading->GetWindowClassName()) == u"LoadingWnd";
      });
      UiDriver::OnNextModal([&](CWindowWnd* notice) {
        notices.push_back(BoxText(notice));
        ClickName(notice, u"confirm_btn");
      });
      Activate(nameBox);
      TypeInto(nameBox, u"Rock");
      UiDriver::Key(nameBox, VK_RETURN);
    });
    ClickName(dlg, u"confirm_btn");
    EXPECT_EQ(TextOf(dlg, u"listitem6") , u"");  // the row itself has no text; its "value" has
    FinishAndExit(dlg, [&] { return !notices.empty(); });
  });
  m().SaveSenceConfigToDSP();

  EXPECT_EQ(prefill, u"");
  EXPECT_TRUE(loadingSeen);
  EXPECT_EQ(notices, std::vector<std::u16string>{LanguageTexts::Instance().GetText(u"${save_scene_ok}")});
  EXPECT_EQ(Slot(m(), 7), u"Rock");
  EXPECT_EQ(NameBytes(sim::SceneNameOf(7)), Padded("Rock"));
  EXPECT_EQ(sim::SceneSettings(7), sim::LiveSettings());
  EXPECT_EQ(sim::SceneSettings(7).ch[2].mute, 1);
  const auto reqs = SceneRequests();
  ASSERT_EQ(reqs.size(), 2u);  // the name, then the save
  ASSERT_EQ(reqs[0].data.size(), 18u);  // scene number, length 16 and the name bytes
  EXPECT_EQ(reqs[0].data[0], 7);
  EXPECT_EQ(reqs[0].data[1], 16);
  EXPECT_EQ(std::string(reqs[0].data.begin() + 2, reqs[0].data.end()), Padded("Rock"));
  EXPECT_EQ(reqs[1].sub, 0x08);
  EXPECT_EQ(reqs[1].data, (sim::Bytes{7, 0}));  // saved, not at once
  // The closed dialog is no longer the receiver of the scene acknowledgements.
  EXPECT_EQ(m().cmdChannel.mSceneWnd.load(), nullptr);
}

TEST_F(SceneDialog, AnEightLetterNameFillsTheSlotWithoutATerminatorAndALongerOneIsCut) {
  SetNames({{2, u"Old"}});
  std::vector<std::u16string> questions;
  std::u16string shown;
  bool saved = false;
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    PickRow(dlg, 1);
    UiDriver::OnNextModal([&](CWindowWnd* overwrite) {
      questions.push_back(BoxText(overwrite));
      UiDriver::OnNextModal([&](CWindowWnd* nameBox) {
        EXPECT_EQ(TextOf(nameBox, u"name_edt"), u"Old");
        UiDriver::OnNextModal([&](CWindowWnd*) {});
        UiDriver::OnNextModal([&](CWindowWnd* notice) {
          saved = true;
          ClickName(notice, u"confirm_btn");
        });
        Activate(nameBox);
        TypeInto(nameBox, u"\b\b\bABCDEFGHIJ");
        ClickName(nameBox, u"confirm_btn");
      });
      ClickName(overwrite, u"confirm_btn");
    });
    ClickName(dlg, u"confirm_btn");
    FinishAndExit(dlg, [&] { return saved; });
    shown = TextOf(dlg, u"value");  // the first row's label: scene 1 stays empty
  });
  m().SaveSenceConfigToDSP();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions[0].find(u"Scene 2 "), std::u16string::npos);
  EXPECT_EQ(std::u16string(m().sceneName[1], 8), u"ABCDEFGH");  // all 8 units, no terminator
  EXPECT_EQ(m().sceneName[2][0], 0);                            // the next slot untouched
  EXPECT_EQ(NameBytes(sim::SceneNameOf(2)), Padded("ABCDEFGH"));
}

TEST_F(SceneDialog, ADuplicateNameIsRefusedBeforeTheSlotIsTouched) {
  SetNames({{3, u"Jazz"}, {5, u"Pop"}});
  std::vector<std::u16string> notices;
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    PickRow(dlg, 4);
    UiDriver::OnNextModal([&](CWindowWnd* overwrite) {
      UiDriver::OnNextModal([&](CWindowWnd* nameBox) {
        UiDriver::OnNextModal([&](CWindowWnd* notice) {
          notices.push_back(BoxText(notice));
          ClickName(notice, u"confirm_btn");
        });
        Activate(nameBox);
        TypeInto(nameBox, u"\b\b\bJazz");
        UiDriver::Key(nameBox, VK_RETURN);
      });
      ClickName(overwrite, u"confirm_btn");
    });
    ClickName(dlg, u"confirm_btn");
    FinishAndExit(dlg, [&] { return !notices.empty(); });
  });
  m().SaveSenceConfigToDSP();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], u"The name “Jazz” is already used by scene 3 (Jazz).\nPlease choose another name.");
  EXPECT_EQ(Slot(m(), 5), u"Pop");  // the slot keeps its name
  EXPECT_EQ(NameBytes(sim::SceneNameOf(5)), Padded("Pop"));
  EXPECT_TRUE(SceneRequests().empty());  // nothing sent, no loading box
}

TEST_F(SceneDialog, UserTypedNamesAreNeverUsedAsFormats) {
  SetNames({{1, u"%s%n%d"}});
  std::vector<std::u16string> questions;
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    PickRow(dlg, 0);
    UiDriver::OnNextModal([&](CWindowWnd* question) {
      questions.push_back(BoxText(question));
      ClickName(question, u"cancel_btn");
    });
    ClickName(dlg, u"confirm_btn");
    ClickName(dlg, u"cancel_btn");
  });
  m().LoadSenceConfigFromDSP();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], u"Load scene 1 “%s%n%d”?\nThe current settings will be replaced.");
  EXPECT_TRUE(SceneRequests().empty());  // cancelled: nothing loaded
}

TEST_F(SceneDialog, LoadingAStoredSceneReadsItBackAndClosesTheBoxAfterTheReadAll) {
  // Scene 3 in the processor: output 1 muted and holding code 9.
  sim::Modify([](sim::Processor& p) {
    p.scenes[2].ch[1].mute = 1;
    p.scenes[2].ch[1].speaker = 9;
  });
  SetNames({{3, u"Club"}});
  std::vector<std::u16string> questions;
  HWND loadingBox = nullptr;
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    EXPECT_EQ(TextOf(dlg, u"MessageTitle"), u"Load scene");
    UiDriver::OnNextModal([&](CWindowWnd* question) {
      questions.push_back(BoxText(question));
      UiDriver::OnNextModal([&](CWindowWnd* loading) { loadingBox = loading->GetHWND(); });
      ClickName(question, u"confirm_btn");
    });
    UiDriver::DoubleClick(uitest::Find(dlg, u"listitem2"));  // a double-click picks as the button does
    // The box closes when the load thread ends, after the read-all.
    FinishAndExit(dlg, [&] { return loadingBox != nullptr && !::IsWindow(loadingBox); });
  });
  m().LoadSenceConfigFromDSP();
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], u"Load scene 3 “Club”?\nThe current settings will be replaced.");
  EXPECT_EQ(m().currentProfile.channels[1].mute, 1);
  EXPECT_EQ(m().currentProfile.outputs[1], 9);
  EXPECT_EQ(sim::LiveSettings().ch[1].speaker, 9);
  EXPECT_EQ(m().cmdChannel.mQueueEnabled.load(), 1);
  const auto reqs = SceneRequests();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs[0].data, (sim::Bytes{3, 0}));  // from scene 3 into the live settings
}

TEST_F(SceneDialog, ALoadWithoutAProcessorLeavesTheCommandQueueOff) {
  m().DisconnectDevice();
  coretest::PumpIdle();
  ASSERT_EQ(m().cmdChannel.mQueueEnabled.load(), 0);
  m().sceneIndex = 2;
  std::vector<std::u16string> notices;
  UiDriver::OnNextModal([&](CWindowWnd* notice) {
    notices.push_back(BoxText(notice));
    ClickName(notice, u"confirm_btn");
  });
  ASSERT_TRUE(m().StartSceneThread(LoadSenceThread));
  testsupport::PumpUntil([&] { return !m().sceneWorkers.Busy() && !notices.empty(); });
  // Edits made now are dropped, not queued for a processor that is not there, and the
  // user learns that nothing was loaded.
  EXPECT_EQ(m().cmdChannel.mQueueEnabled.load(), 0);
  EXPECT_TRUE(SceneRequests().empty());
  EXPECT_EQ(notices, std::vector<std::u16string>{LanguageTexts::Instance().GetText(u"${device_connect_fail}")});
}

TEST_F(SceneDialog, DeletingClearsTheRowAtOnceAndTheAcknowledgementClosesTheBox) {
  SetNames({{4, u"Gone"}});
  sim::Modify([](sim::Processor& p) { p.scenes[3].ch[0].mute = 1; });
  char tmpl[] = "/tmp/scene_log_XXXXXX";
  const std::string logDir = mkdtemp(tmpl);
  ASSERT_TRUE(InitConsoleWindow(wstr::Utf8ToWide(logDir + "/save.log").c_str()));
  std::u16string rowDuring = u"<unset>";
  HWND loadingBox = nullptr;
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    EXPECT_EQ(TextOf(dlg, u"MessageTitle"), u"Delete scene");
    UiDriver::OnNextModal([&](CWindowWnd* loading) {
      loadingBox = loading->GetHWND();
      rowDuring = Slot(m(), 4);
    });
    PickRow(dlg, 3);
    ClickName(dlg, u"confirm_btn");  // no question
    FinishAndExit(dlg, [&] { return loadingBox != nullptr && !::IsWindow(loadingBox); });
  });
  m().DeleteDSPSenceConfig();
  m().sceneWorkers.Join();
  CloseLog();
  // The dialog's and the thread's lines in order (the final cancel may come before the
  // thread's last line, so it is left out).
  std::vector<std::u16string> lines;
  for (const std::u16string& l : LogLines(logDir + "/save.log")) {
    if (l == u"EqualizerManager::DeleteDSPSenceConfig" || l == u"Click confirm_btn" || l.rfind(u"SENCE_", 0) == 0 ||
        l == u"DeleteSence" || l.rfind(u"DeleteSenceThread", 0) == 0 || l.rfind(u"DeleteScene scene(", 0) == 0)
      lines.push_back(l);
  }
  std::filesystem::remove_all(logDir);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"EqualizerManager::DeleteDSPSenceConfig", u"Click confirm_btn",
                                                u"SENCE_DELETE id = 3", u"DeleteSence", u"DeleteSenceThread start!",
                                                u"DeleteScene scene(4)", u"DeleteSenceThread end!"}));
  EXPECT_EQ(rowDuring, u"");  // cleared before the processor answered
  EXPECT_EQ(sim::SceneSettings(4), sim::FactorySettings());
  const auto reqs = SceneRequests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].data, (sim::Bytes{4}));
}

TEST_F(SceneDialog, PickingWithoutARowDoesNothing) {
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    ClickName(dlg, u"confirm_btn");  // no modal opens: the next line runs at once
    ClickName(dlg, u"cancel_btn");
  });
  m().DeleteDSPSenceConfig();
  EXPECT_TRUE(SceneRequests().empty());
}

// A slow processor: the user closes the loading box while the save still runs. A second
// operation is refused until the first thread ends, and the late acknowledgement still
// tells the user the scene was saved.
TEST_F(SceneDialog, ASecondOperationIsRefusedWhileOneRunsAndALateAcknowledgementStillReports) {
  sim::Fault slow;
  slow.kind = sim::FaultKind::kLateReply;
  slow.mcmd = 2;
  slow.sub = 0x0B;  // the scene name
  slow.param_ms = 300;
  sim::AddFault(slow);
  SetNames({{9, u"Keep"}});
  std::vector<std::u16string> notices;
  UiDriver::OnNextModal([&](CWindowWnd* dlg) {
    UiDriver::OnNextModal([&](CWindowWnd* nameBox) {
      UiDriver::OnNextModal([&](CWindowWnd* loading) { ClickName(loading, u"closebtn"); });
      Activate(nameBox);
      TypeInto(nameBox, u"Slow");
      UiDriver::Key(nameBox, VK_RETURN);
    });
    PickRow(dlg, 0);
    ClickName(dlg, u"confirm_btn");
    // The box is gone while the save thread still waits for its first answer: saving
    // into scene 9 now asks nothing and starts nothing.
    testsupport::PumpUntil([&] { return m().sceneWorkers.Busy() && uitest::Find(dlg, u"listitem0") != nullptr; });
    PickRow(dlg, 8);
    ClickName(dlg, u"confirm_btn");
    UiDriver::OnNextModal([&](CWindowWnd* notice) {
      notices.push_back(BoxText(notice));
      ClickName(notice, u"confirm_btn");
    });
    FinishAndExit(dlg, [&] { return !notices.empty(); });
  });
  m().SaveSenceConfigToDSP();
  EXPECT_EQ(notices, std::vector<std::u16string>{LanguageTexts::Instance().GetText(u"${save_scene_ok}")});
  EXPECT_EQ(NameBytes(sim::SceneNameOf(1)), Padded("Slow"));
  EXPECT_EQ(NameBytes(sim::SceneNameOf(9)), Padded("Keep"));
  EXPECT_EQ(Slot(m(), 9), u"Keep");
  EXPECT_EQ(SceneRequests().size(), 2u);  // the name and the save of scene 1 only
}

TEST_F(SceneDialog, ClosingTheWindowStopsAWriterInItsLongWait) {
  // The whole-device writer keeps its box until the queued live settings have gone out.
  // Here the processor never answers the first of them, and the channel waits an hour for
  // a reply: closing the program must not wait for that.
  m().wholeProfileDrainMs = 3600 * 1000;
  zdev::RequestLimits limits = m().cmdChannel.RequestLimitsInUse();
  limits.requestMs = 3600 * 1000;
  m().cmdChannel.SetRequestLimits(limits);
  sim::Fault silent;
  silent.kind = sim::FaultKind::kSilence;
  silent.mcmd = 1;
  silent.sub = 0x02;  // the main volume, the first live command queued
  sim::AddFault(silent);
  auto count = [](int mcmd, int sub) {
    int n = 0;
    for (const sim::Request& r : sim::ReceivedRequests()) n += r.mcmd == mcmd && r.sub == sub;
    return n;
  };
  ASSERT_TRUE(m().StartSceneThread(SetWholeProfileThread));
  // Every scene is written and saved; the writer waits for the queue behind the silent
  // volume command.
  testsupport::PumpUntil([&] { return count(1, 0x02) == 1; });
  EXPECT_EQ(count(2, 0x08), 10);
  EXPECT_TRUE(m().sceneWorkers.Busy());
  // The window closes and the manager goes with it; this returns only once the writer
  // has been stopped and joined. The live commands behind the volume are discarded, not
  // sent to a processor the program has left.
  wnd->Close();
  delete wnd;
  wnd = nullptr;
  EXPECT_EQ(count(1, 0x04), 0);  // the main mute, queued right after the volume
  EXPECT_FALSE(sim::PcPresent());
}

TEST_F(SceneDialog, ClosingTheWindowWhileALoadWaitsForTheWindowEndsTheLoad) {
  // The load thread hands its last step to the window; the window is closed instead of
  // running it, so the thread gives that step up and ends.
  m().sceneIndex = 3;
  ASSERT_TRUE(m().StartSceneThread(LoadSenceThread));
  // The UI is not pumped: the thread's replies and its last step wait in the window's
  // queue, and the thread waits for that step.
  auto namesAsked = [] {
    int n = 0;
    for (const sim::Request& r : sim::ReceivedRequests()) n += r.mcmd == 2 && r.sub == 0x0B;
    return n;
  };
  testsupport::SleepUntil([&] { return namesAsked() >= 10; }, "the ten scene names to be asked for");
  EXPECT_TRUE(m().sceneWorkers.Busy());
  wnd->Close();
  delete wnd;
  wnd = nullptr;
  // The processor took the scene and was left by the program.
  EXPECT_EQ(sim::State().current_scene, 3);
  EXPECT_FALSE(sim::PcPresent());
}

}  // namespace
}  // namespace scenetest

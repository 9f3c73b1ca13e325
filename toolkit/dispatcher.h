// The toolkit's window-message dispatcher (internal): the registry of this process's
// windows, the posted-message queue of the UI thread, quit handling and the nested
// loops of ShowModal and MessageLoop.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/winmsg.h"
#include "toolkit/uidefs.h"

class QObject;
class QEventLoop;

namespace DuiLib {

class CWindowWnd;

class Dispatcher : public winmsg::Dispatcher {
 public:
  static Dispatcher* Instance();

  bool Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, winmsg::RecordFree dropped, winmsg::RecordFree after) override;
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
  bool IsWindow(HWND hwnd) override;

  void RegisterWindow(HWND h, CWindowWnd* w);
  // Forgets the window and frees the records of its pending messages.
  void UnregisterWindow(HWND h);
  CWindowWnd* Lookup(HWND h);
  HWND FindWindowByName(DuiStr className, DuiStr title);
  std::vector<HWND> Windows();

  void PostQuit(int code);

  struct LoopResult {
    UINT result = 0;
    bool quit = false;
    int quitCode = 0;
  };
  // Runs a loop until WM_QUIT (hwnd null) or until the window is destroyed.
  LoopResult RunLoop(HWND modalWindow, bool modal);
  void EndModalLoops(HWND h, UINT result);
  size_t LoopDepth() const { return frames_.size(); }

  void ProcessPending();
  size_t PendingCount();
  void PushModalHook(std::function<void(CWindowWnd*)> fn);
  // Modal windows of this class take no hook: they are left to close on their own.
  void SetModalClassPassedOver(std::u16string className) { passedOverClass_ = std::move(className); }

  QObject* Pump() const { return pump_; }
  // Runs fn on the UI thread and waits for it (the wait uses the standard library's
  // primitives, so thread checkers see the hand-over).
  void RunBlocking(const std::function<void()>& fn);
  void SetPump(QObject* p) { pump_ = p; }
  void DeliverOne();  // called by the pump
  void Sync() { std::lock_guard<std::mutex> lock(mu_); }

 private:
  Dispatcher();
  struct Msg {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    winmsg::RecordFree dropped;
    winmsg::RecordFree after;
  };
  struct Frame {
    QEventLoop* loop;
    HWND hwnd;
    bool modal;
    bool ended = false;
    UINT result = 0;
    bool quit = false;
    int quitCode = 0;
  };
  void Wake();  // mu_ held

  std::mutex mu_;
  std::map<HWND, CWindowWnd*> windows_;
  std::deque<Msg> queue_;
  bool scheduled_ = false;
  QObject* pump_ = nullptr;
  // UI thread only:
  std::vector<Frame*> frames_;
  bool pendingQuit_ = false;
  int pendingQuitCode_ = 0;
  std::deque<std::function<void(CWindowWnd*)>> modalHooks_;
  std::u16string passedOverClass_;
};

}  // namespace DuiLib

// A dispatcher for tests: it knows the windows a test opened, records every message
// posted to them, and releases the records of messages the test never takes.
#pragma once

#include <deque>
#include <mutex>
#include <set>
#include <vector>

#include "platform/winmsg.h"

namespace winmsg {

struct RecordedMessage {
  HWND hwnd;
  UINT msg;
  WPARAM wp;
  LPARAM lp;
  RecordFree dropped;
  RecordFree after;
};

class RecordingDispatcher : public Dispatcher {
 public:
  // Installs itself; the destructor restores the previous dispatcher and frees what is left.
  RecordingDispatcher();
  ~RecordingDispatcher() override;
  RecordingDispatcher(const RecordingDispatcher&) = delete;
  RecordingDispatcher& operator=(const RecordingDispatcher&) = delete;

  HWND OpenWindow();
  // Closes the window; its pending messages are dropped and their records freed.
  void CloseWindow(HWND hwnd);

  bool Post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, RecordFree dropped, RecordFree after) override;
  LRESULT Send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
  bool IsWindow(HWND hwnd) override;

  // Takes every recorded message; the caller now owns their records.
  std::vector<RecordedMessage> Take();
  size_t Pending();
  // Frees the records of every pending message (through `dropped`) and forgets them.
  void DropAll();

 private:
  std::mutex mu_;
  std::set<HWND> windows_;
  std::deque<RecordedMessage> queue_;
  Dispatcher* previous_;
};

}  // namespace winmsg

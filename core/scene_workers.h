// The worker threads of the scene and profile operations. One runs at a time (they share
// the manager's scene number, name buffer and records); each is joined before the
// manager goes, and a stop request cuts their waits short.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class SceneWorkers {
 public:
  SceneWorkers() = default;
  // Asks a running worker to stop and joins it.
  ~SceneWorkers();
  SceneWorkers(const SceneWorkers&) = delete;
  SceneWorkers& operator=(const SceneWorkers&) = delete;

  // Starts `body` on a thread of its own; false, starting nothing, while another runs or
  // after a stop request.
  bool Start(std::function<void()> body);
  bool Busy() const { return mBusy.load(std::memory_order_acquire); }
  bool Stopping() const { return mStop.load(std::memory_order_acquire); }
  // Waits `ms` milliseconds, or less when a stop is requested; true when it waited in
  // full.
  bool Sleep(int ms);
  // Asks the running worker to stop and waits for it (callers that keep going afterwards
  // may start new workers once it returns).
  void StopAndJoin();
  // Waits for the running worker to end by itself.
  void Join();

 private:
  std::mutex mMutex;
  std::condition_variable mWake;
  std::thread mThread;
  std::atomic<bool> mBusy{false};
  std::atomic<bool> mStop{false};
};

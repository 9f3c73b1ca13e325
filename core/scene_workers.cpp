/*
 * Runs one worker body at a time on its own thread, with mBusy marking it as running and mStop
 * both refusing new starts and ending its sleeps early.
 */
#include "core/scene_workers.h"

#include <chrono>

SceneWorkers::~SceneWorkers() { StopAndJoin(); }

bool SceneWorkers::Start(std::function<void()> body) {
  std::lock_guard<std::mutex> lock(mMutex);
  if (mStop.load() || mBusy.load()) return false;
  // The previous worker has finished its body; only its thread is left to reap.
  if (mThread.joinable()) mThread.join();
  mBusy.store(true, std::memory_order_release);
  mThread = std::thread([this, body = std::move(body)] {
    body();
    mBusy.store(false, std::memory_order_release);
  });
  return true;
}

bool SceneWorkers::Sleep(int ms) {
  std::unique_lock<std::mutex> lock(mMutex);
  return !mWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return mStop.load(); });
}

void SceneWorkers::Join() {
  // The thread is moved out under the lock but joined without it, since a worker inside Sleep
  // needs mMutex to wake up and finish.
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    t = std::move(mThread);
  }
  if (t.joinable()) t.join();
}

void SceneWorkers::StopAndJoin() {
  {
    // Setting the flag under the lock keeps a worker from missing the wake-up between testing
    // mStop and starting to wait.
    std::lock_guard<std::mutex> lock(mMutex);
    mStop.store(true);
  }
  mWake.notify_all();
  Join();
  std::lock_guard<std::mutex> lock(mMutex);
  mStop.store(false);
}

// A small owner of one thread: Start runs routine(argument) on a new thread, Join waits
// for it. Destruction joins. Join must not be called from the thread it joins.
#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace zdev {

class ThreadRunner {
 public:
  using Routine = void (*)(void*);

  ThreadRunner() = default;
  ~ThreadRunner();
  ThreadRunner(const ThreadRunner&) = delete;
  ThreadRunner& operator=(const ThreadRunner&) = delete;

  // Runs routine(argument) on a new thread. A thread started before is joined first.
  void Start(Routine routine, void* argument);
  // The same for any callable.
  void Start(std::function<void()> body);
  // Waits for the thread without a time limit; nothing when no thread runs.
  void Join();
  bool Joinable() const;

 private:
  struct StartObject {
    Routine routine;
    void* argument;
  };
  struct ThreadRecord {
    std::thread thread;
  };
  void StartThread(std::function<void()> entry);

  std::unique_ptr<ThreadRecord> record_;
};

}  // namespace zdev

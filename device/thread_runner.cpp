/*
 * Both Start forms end in StartThread, which puts a new record in place of the old one, so a
 * runner owns at most one thread at a time.
 */
#include "device/thread_runner.h"

#include <utility>

namespace zdev {

ThreadRunner::~ThreadRunner() { Join(); }

void ThreadRunner::Start(Routine routine, void* argument) {
  const StartObject start{routine, argument};
  StartThread([start]() { start.routine(start.argument); });
}

void ThreadRunner::Start(std::function<void()> body) { StartThread(std::move(body)); }

void ThreadRunner::StartThread(std::function<void()> entry) {
  // Destroying a joinable std::thread terminates the process, so join before replacing the record.
  Join();
  record_ = std::make_unique<ThreadRecord>();
  record_->thread = std::thread(std::move(entry));
}

void ThreadRunner::Join() {
  if (record_ && record_->thread.joinable()) record_->thread.join();
}

bool ThreadRunner::Joinable() const { return record_ && record_->thread.joinable(); }

}  // namespace zdev

// The single-instance "mutex": a per-user lock file held with flock(2). The first copy
// of the program takes the lock and keeps it while it runs; a later copy finds it held.
//
// The lock file is "<name>.lock" in $XDG_RUNTIME_DIR (private to the user), or, without
// one, "<name>-<uid>.lock" in the temporary folder (TMP, then TMPDIR, then /tmp). It is
// opened without following links and must belong to the user; the descriptor is not
// inherited by programs this one starts.
#pragma once

#include <string>

namespace platform {

class InstanceLock {
 public:
  enum class Result {
    kFirst,          // this copy holds the lock now
    kAlreadyExists,  // another copy holds it
    kFailed,         // no lock could be made (the caller treats this as the first copy)
  };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Creates (or opens) the lock named `name` and tries to take it without waiting.
  // On kAlreadyExists nothing stays open.
  Result Create(const std::string& name);
  bool Held() const { return fd_ >= 0; }
  // Lets the lock go; safe when nothing is held.
  void Release();

  // Where the lock of that name lives.
  static std::string PathFor(const std::string& name);

 private:
  int fd_ = -1;
};

}  // namespace platform

/*
 * Keeps at most one HidMonitor for the process under a mutex; a repeated start keeps the first id,
 * and a failed one can be retried.
 */
#include <mutex>

#include "platform/device_events.h"

namespace platform {
namespace {

std::mutex g_mu;
HidMonitor* g_monitor = nullptr;

}  // namespace

bool StartDeviceEventSource(HidId wanted) {
  std::lock_guard lock(g_mu);
  if (g_monitor) return true;
  auto* m = new HidMonitor();
  if (!m->Start(wanted)) {
    delete m;
    return false;
  }
  g_monitor = m;
  return true;
}

void StopDeviceEventSource() {
  std::lock_guard lock(g_mu);
  delete g_monitor;
  g_monitor = nullptr;
}

}  // namespace platform

#include "platform/device_events.h"

namespace platform {

// The simulated processor raises its plug notices through devnotify itself.
bool StartDeviceEventSource(HidId) { return true; }
void StopDeviceEventSource() {}

}  // namespace platform

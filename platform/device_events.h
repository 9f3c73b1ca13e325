// The source of the processor's arrival and removal notices in this build. The product
// watches the machine's hidraw nodes (HidMonitor); the demo and the tests link the
// simulated processor, which raises the same notices itself, so there the source has
// nothing to start. Either way the notices reach the windows registered with
// RegisterDeviceNotification as WM_DEVICECHANGE.
#pragma once

#include "platform/hid_monitor.h"

namespace platform {

// Starts the source for vendor:product once; later calls do nothing. False when the
// source cannot run (the program then has no plug events).
bool StartDeviceEventSource(HidId wanted);
void StopDeviceEventSource();

}  // namespace platform

// What the dialogs hand to the equaliser manager: its connect and disconnect close an open
// input mixer, and its disconnect an open room-correction dialog, each with result 1.
#pragma once

// Installs both into the manager's hooks; call on the UI thread before connecting.
void InstallDialogHooks();

// What the dialogs hand to the equaliser manager: its connect and disconnect close an open
// input mixer, its disconnect an open room-correction dialog (each with result 1) and an
// open output link selection (with 0, nothing linked).
#pragma once

// Installs them into the manager's hooks; call on the UI thread before connecting.
void InstallDialogHooks();

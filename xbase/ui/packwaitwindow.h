#pragma once
// The window's side of an open that waits for another program's pack: the wait is shown at once,
// naming the table, while the window goes on painting and answering; Abbrechen stops the wait and
// leaves the table closed, told by nothing more (the user chose it).

namespace qorva {

// Makes every open on the window's thread show its wait for another program's pack (the engine's
// packRecovery.PackWait). An open on another thread waits as before, unseen.
void InstallPackWaitWindow();

// True while the wait window is up (for tests and for commands that must not start meanwhile).
bool PackWaitWindowShown();

}  // namespace qorva

#pragma once
// helpkey: F1 in any window presses that window's help button, as the user knows it from every other
// program. The button is the visible, enabled one named "helpButton" or "...HelpButton" (the current
// page's, in a window with pages), else "helpTextButton"; a window without one ignores the key.

class QAbstractButton;
class QWidget;

namespace qorva {

// Installs the F1 key for the whole application once; later calls do nothing.
void InstallHelpKey();

// The help button F1 presses in window w, or nullptr.
QAbstractButton* HelpButtonOf(QWidget* w);

}  // namespace qorva

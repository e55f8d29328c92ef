#pragma once
// The program's fatal-error box: the fatal text in a modal wxWidgets message
// box when there is a display. The fatal-error routine has written the text
// to standard error already; without a display nothing more happens, so a
// headless run never waits. Installed by the program (setFatalBoxHook); test
// programs leave it out and never block.
void showFatalMessageBox(const char* text, const char* title);

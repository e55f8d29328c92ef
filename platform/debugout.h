#pragma once
// Stand-ins for the Windows debugger output and the modal fatal-error box.
//
// Debugger output goes to standard error; the fatal-error box is a hook.

// Debugger output: goes to standard error on Linux.
void outputDebugString(const char* text);

// The fatal-error box. The application installs a way to show one (a dialog
// when a display exists); by default there is none, so tests never block.
using FatalBoxHook = void (*)(const char* text, const char* title);
void setFatalBoxHook(FatalBoxHook hook);
FatalBoxHook fatalBoxHook();
void showFatalBox(const char* text, const char* title);

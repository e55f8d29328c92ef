#pragma once
// The start-up dialog: before the game window opens the player picks the
// language and the screen mode. It is the only wxWidgets code, and wxWidgets
// runs only while it is shown; its headers stay out of every engine header.
// app/StartupDialog.h: runStartupDialog, showStartupDialog, startupChoice.
// app/WxSession: eWxSession, wxWidgets started and stopped around the dialog,
// once per process, and once more for the fatal-error box. app/FatalBox:
// showFatalMessageBox, the fatal text in a modal message box when DISPLAY names
// a display; the program installs it with setFatalBoxHook before the window
// shell starts. app/ResolutionSelectorDialog: eResolutionSelectorDialogBase
// (layout and event table); eResolutionSelectorDialog (the language list, the
// mode list, the stored choice in AppConfig "Zib2", getResult).
// app/DisplayModes: displayMode, enumerateModes, chooseModeRow, plain functions
// over a mode list. cmake/engine.cmake's engine_use_wx(target components...)
// gives one target the wxWidgets flags (never its dependants).
#include <cstdint>

// What the player confirmed, handed to the window shell.
struct eStartupChoice {
  int32_t width = 0;
  int32_t height = 0;
  int32_t depth = 0;
  bool fullScreen = false;
};

// Written only when the player confirms.
extern eStartupChoice startupChoice;

// How the start-up dialog ended: a confirmed mode starts the game; a declined
// one ends the program as the player asked; no display is a failure the
// program reports.
enum class eStartupResult { confirmed, declined, noDisplay };

// Starts wxWidgets, shows the dialog, stops wxWidgets. Unattended: the dialog
// fills and selects as usual, then presses OK itself when it first goes idle.
eStartupResult runStartupDialog(bool unattended = false);

// Shows the dialog modally while wxWidgets runs; fills startupChoice on OK.
bool showStartupDialog(bool unattended = false);

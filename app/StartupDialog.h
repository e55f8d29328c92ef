#pragma once
// The start-up dialog: before the game window opens the player picks the
// language and the screen mode. wxWidgets runs only while it is shown.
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

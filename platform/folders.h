#pragma once
// Where the program and the user's data live. Paths come back as 16-bit text
// (the engine's form for directories), folders with a trailing '/'.
//
// The executable path is /proc/self/exe; the user data folder $XDG_DATA_HOME,
// else ~/.local/share; the user settings folder $XDG_CONFIG_HOME, else
// ~/.config; makeFolders makes them.
#include <string>

// Full path of the running executable; empty when the system does not say.
std::u16string executablePath();

// The per-user data folder: $XDG_DATA_HOME, else ~/.local/share. Empty when
// neither is known (no absolute $XDG_DATA_HOME and no $HOME).
std::u16string userDataFolder();

// The per-user settings folder, the second choice for user data:
// $XDG_CONFIG_HOME, else ~/.config; empty when neither is known.
std::u16string userConfigFolder();

// Creates a folder and the folders above it; an existing one is fine.
// Returns 0, or the errno of the first failure.
int makeFolders(const char16_t* path);
int makeFolders(const std::string& path);

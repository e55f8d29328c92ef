#pragma once
// Writing the files the engine makes (archives, key bindings, the observer
// file), each in one piece: writeFile writes the whole file atomically, its
// failures fatal; writeFileOrWarn does the same for key.ini and quick saves,
// where a failure is a warning on standard error and the game goes on.
#include <cstdint>

// Replaces the file at `path` with `size` bytes; the previous file stays
// whole until the new one is complete. Returns true; failures are fatal
// ("cannot create file" and "cannot save file" name the real path written).
// Relative paths land in the save folder (see platform/writepaths.h).
bool writeFile(const char* path, const void* data, int32_t size);
// The same write for a file the game can go on without (settings, saves): a
// failure returns false after a warning on standard error that names `what`,
// the real path and the system's reason.
bool writeFileOrWarn(const char* path, const void* data, int32_t size, const char* what);

#pragma once
// Path prefixes of the files the engine names, and small path utilities.
// Path texts use '\' or '/' as separators.
//
// The prefixes: getMediaPath "./media/", getLocalMediaPath, getBuildPath
// "build/win32/"; the utilities: changeExtension, ensureTrailingSlash,
// normalizePath, hashName, shortName83, discPath.
#include <cstdint>

#include "core/lang/String.h"

// Prefix of the files the engine writes itself and of the save entries.
eString getMediaPath();
// A second prefix of the same kind, tried after the media path.
eString getLocalMediaPath();
// Prefix of scene archives and quick saves.
eString getBuildPath();
void setMediaPath(const eString& path);       // stored with ensureTrailingSlash
void setLocalMediaPath(const eString& path);  // stored with ensureTrailingSlash
void setBuildPath(const eString& path);       // stored as given

// The path up to and including its first '.', then the extension; a path
// without '.' gets the extension appended as it is.
eString changeExtension(const eString& path, const eString& extension);

// Appends "/" unless the path is empty or already ends with '\' or '/'.
eString ensureTrailingSlash(const eString& path);

// Splits at '\' and '/', drops empty parts, converts the letters to lower
// (or upper) case and joins the parts with '\'; the last part is also
// returned alone. A path ending with a separator gives an empty last part.
void normalizePath(eString& full, eString& lastPart, const eString& path, bool lowerCase);

// The hash of the 8.3 names and of the disc layout.
uint32_t hashName(const void* bytes, int32_t length);

// The name itself when it is a valid 8.3 name, else 8 characters of it with
// three base-37 hash digits as extension.
eString shortName83(const char* name, int32_t length, bool allowExtension);

// The place of a file in the distribution-disc layout.
eString discPath(const eString& path);

#pragma once
// The two folders of the search path (getSaveDir and getMediaDir give them as
// eWString), set once at start-up by initDirectories (setSearchDirectories in
// tests): the per-user save folder first, then the media folder beside the
// executable.
#include "core/lang/String.h"

// Called once by the program's entry before anything is read.
void initDirectories();

// The per-user data folder with a trailing separator, else the per-user
// settings folder, else empty.
eWString getLocalAppDataDir();

// The path up to and including its last '\' or '/'.
eWString getDirectoryPart(const eWString& path);

// Both end with a separator; empty before initDirectories.
const eWString& getSaveDir();
const eWString& getMediaDir();

// Sets both folders; initDirectories does it, and tests point them at
// folders of their own.
void setSearchDirectories(const eWString& saveDir, const eWString& mediaDir);

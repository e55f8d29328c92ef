#pragma once
// Where the files the engine writes land.
//
// writeTarget is the one function that picks it.
#include <string>

// Real path of a file the engine writes, lists or removes. Absolute paths
// stay as given (separators mapped). Relative paths are placed below
// `saveRoot`, the per-user save folder, after dropping a leading "./" and a
// leading "media/" component: the engine names its own files with the prefix
// "./media/", and the save folder comes first on the search path, so reads
// find what was written whatever the working directory is. Existing
// components are matched without regard to case; with `makeParents`, missing
// folders below the save folder are created. "" for a refused name (".." or
// a drive letter).
std::string writeTarget(const char16_t* saveRoot, const std::string& path, bool makeParents);

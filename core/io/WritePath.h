#pragma once
// Internal to the file layer: the real path that a write, listing or
// removal of an engine path touches (platform/writepaths.h has the rule).
#include <string>

// Empty for a refused name.
std::string realWritePath(const char* path, bool makeParents);

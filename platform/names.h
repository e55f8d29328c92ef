#pragma once
// Mapping the engine's Windows-style file names onto this system.
// Engine strings keep their bytes as stored ('\' separators, mixed case);
// only this layer turns them into real paths.
//
// mapDataName: '\\' becomes '/', repeats collapse, absolute, drive-letter and
// ".." names are refused; resolveBelow: the exact path, else an ASCII
// case-insensitive match per component; dropMediaFolder.
#include <string>

// Turns a file name from data into a relative path: '\' becomes '/',
// repeated separators collapse, "." components drop. False when the name
// could leave the folder it is looked up in (absolute, drive letter, a ".."
// component) or names nothing: such names count as not found.
bool mapDataName(const std::string& name, std::string& out);

// The real path of the mapped name `rel` below `root` (a folder ending with
// '/'): the exact path when it exists, else each component is matched
// against its folder's entries without regard to ASCII case (the data mixes
// cases). Components that match nothing are kept as given, so the result
// can also name a file about to be created.
std::string resolveBelow(const std::string& root, const std::string& rel);

// ASCII-only case folding: the system locale must not change file matching.
bool equalsNoCase(const char* a, const char* b);
bool startsWithNoCase(const char* text, const char* prefix);

// The engine names the files it writes with the prefix "./media/", which
// stands for the first folder of the search path: a mapped name's leading
// "media" component is dropped on reads and writes alike.
void dropMediaFolder(std::string& rel);

#pragma once
// The argument file: each non-empty line of "dorvanex2.ini" becomes one
// command-line argument, placed before the real ones.

// Rebuilds the argument list as the program name, the file's arguments in
// file order, then the real arguments after the program name. A null path
// stands for "dorvanex2.ini". The new list lives in static storage for the
// rest of the run: at most 64 arguments and 1024 bytes of file text.
void parseConfigFile(int& argc, char**& argv, const char* path);

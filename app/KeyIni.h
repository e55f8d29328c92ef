#pragma once
// The player's key bindings file ("key.ini"): the bindings, the mouse switch
// and the master music and effect volumes. The game application reads it once
// at start-up and writes it back when the player changed something.

// Reads the file through the search path (save folder, then media folder):
// the bindings, then the section "music" into the master volumes. No such
// file: nothing changes and nothing is printed. Malformed contents, a code
// beyond 32 bits and a volume outside 0 to 1 are fatal, naming the file, the
// key and its line.
void readKeyIni(const char* name);
// Writes the bindings, then "[music]" with both master volumes, to the file
// below the save folder, replacing it whole once the new one is complete. A
// volume outside 0 to 1 is written as the nearer end. A failed write is
// reported on standard error and the game goes on.
void saveKeyIni(const char* name);

#pragma once
// The player's key bindings file ("key.ini"): the bindings, the mouse switch
// and the master music and effect volumes. The game application reads it once
// at start-up (readKeyIni: search path; no file: nothing changes; "[music]"
// into the audio seam's master volumes) and writes it back when the player
// changed something (saveKeyIni: logs the real path, writes through writeFile;
// a volume whose "%g" form has an exponent is written in plain decimal, one
// that is no number as 0, one outside 0 to 1 as the nearer end, so the file
// always reads again). A damaged file (volumes outside 0 to 1, codes beyond
// 32 bits, malformed lines) is kept aside with a message naming key.ini, the
// key and its line, and the defaults stay. Fuzz target keyini_fuzz (read,
// save, read again: same table and volumes, same bytes): fuzz/run.sh [seconds]
// keyini; its corpus, written by tools/keyseeds DIR with saveKeyIni and the
// edge cases of tools/KeyIniForms.h (which the tests read too), is replayed by
// KeyIniCorpusReplay.

// Reads the file through the search path (save folder, then media folder):
// the bindings, then the section "music" into the master volumes. No such
// file: nothing changes and nothing is printed. Malformed contents, a code
// beyond 32 bits or a volume outside 0 to 1: the default bindings, the
// volumes and mouse switch as they were, the save folder's file renamed to
// "<name>.damaged" (keepAside), and one message on standard error naming the
// file, the key, its line and the reason.
void readKeyIni(const char* name);
// Writes the bindings, then "[music]" with both master volumes, to the file
// below the save folder, replacing it whole once the new one is complete. A
// volume outside 0 to 1 is written as the nearer end. A failed write is
// reported on standard error, the older file kept, and false returned.
bool saveKeyIni(const char* name);

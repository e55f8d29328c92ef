#pragma once
// The load-test recorder of the tool file layer: logs every file a run opens
// and can copy those files into a separate tree.

void eFS_beginLoadTest();
// Writes the log (media path + "\files_win32.Log"); with copyFiles, copies
// each recorded file once below the load-test tree "loadtest/".
void eFS_endLoadTest(bool copyFiles);

// Records one open (or a marker beginning with '?') while the recorder runs.
void loadTestRecord(const char* name);

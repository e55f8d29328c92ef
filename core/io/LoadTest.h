#pragma once
#include <string>
// The load-test recorder of the tool file layer: logs every file a run opens
// and can copy those files into a separate tree; and the level-order recorder
// of the group file calls.

void eFS_beginLoadTest();
// Writes the log (media path + "\files_win32.Log"); with copyFiles, copies
// each recorded file once below the load-test tree "loadtest/".
void eFS_endLoadTest(bool copyFiles);

// Records one open (or a marker beginning with '?') while the recorder runs.
void loadTestRecord(const char* name);

// The level-order recorder: while it runs, every name asked of the group
// file calls outside a pack is kept verbatim and in order, so that a pack
// can be built to match a level's loading. Recording again starts afresh.
void beginOrderRecording();
void recordOrder(const char* name);
// Names recorded from here on go to a second list: the pack's language
// section, which a load reads after the pack's alignment.
void beginOrderLanguageSection();
// The names recorded before the language section, one per line, and, when
// asked, those of the section; the recording stops.
std::string endOrderRecording(std::string* languageSection = nullptr);

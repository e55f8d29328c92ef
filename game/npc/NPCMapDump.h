#pragma once
// A developer's view of a map's costs, written only where the developer says
// (tools/npcmapdump): the raw costs and a grey bitmap of them. With "-generate"
// the tool first prepares a loaded level as the game does at load, rebuilding
// its maps; NpcDemoRun compares the demo map's dump with a golden text, and a
// changed dump needs a reviewer's note.
#include <cstdint>
#include <vector>

#include "core/lang/Ref.h"

class eBitmap;
class eNPCMap;

// int32 rows, int32 columns, then one byte per cell, the effective cost,
// columns outer and rows inner.
std::vector<uint8_t> npcMapCostBytes(const eNPCMap& map);
// An 8-bit palette bitmap whose sides are the powers of two at or above the
// grid's: each pixel holds its cell's effective cost (entries 0..14 grey
// 255 - 16 i), the area outside the grid 16.
eRef<eBitmap> npcMapCostBitmap(const eNPCMap& map);
// Writes the costs to path and the bitmap to path + ".bmp", both where the
// path says (a relative path from the working folder); false when either
// could not be written.
bool writeNPCMapDump(const eNPCMap& map, const char* path);

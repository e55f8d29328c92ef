#pragma once
// Walk statistics of the collision queries (a debug aid): process globals,
// main thread only, with the switches that widen them, both off by default.
//
// The walk statistics (theABStat, per-mesh records under abStatsPerMesh,
// listColliders, iterateCollidersCalls, dumpABStats, resetABStats).
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "core/lang/String.h"

struct ABStat {
  int32_t triBoxCountS = 0;  // triangles whose box overlapped the query box
  int32_t triBoxCountF = 0;  // triangles rejected by their box
  int32_t isectABBox = 0;    // inner tree nodes whose box overlapped
  int32_t pop = 0;           // no walk advances it
  void dump(std::ostream& os) const;
};

struct ABStatPerMesh : ABStat {
  eString name;
  void dump(std::ostream& os) const;
};

extern ABStat theABStat;
// One record per mesh name, kept while abStatsPerMesh is on; abStatMesh is
// the record of the mesh being walked (-1: none).
extern std::vector<ABStatPerMesh> abStatMeshes;
extern int32_t abStatMesh;
extern bool abStatsPerMesh;
// iterateColliders lists each overlap list on the log stream.
extern bool listColliders;
// iterateColliders calls, read and cleared by the profiling overlay.
extern int32_t iterateCollidersCalls;

// The global record, and with per-mesh statistics on every mesh's, on the log stream.
void dumpABStats();
// Zeroes the global counters and empties the mesh table.
void resetABStats();
// The record of the mesh being walked, null when per-mesh statistics are off.
ABStatPerMesh* currentMeshStat();
// Makes the record of the name current, appending one for a new name.
void selectMeshStat(const eString& name);

/*
 * Global collision-walk counters, plus per-mesh records picked by name and used only while
 * abStatsPerMesh is on; dumpABStats writes them to std::clog and resetABStats clears them.
 */
#include "collision/ABStat.h"

#include <iostream>

ABStat theABStat;
std::vector<ABStatPerMesh> abStatMeshes;
int32_t abStatMesh = -1;
bool abStatsPerMesh = false;
bool listColliders = false;
int32_t iterateCollidersCalls = 0;

void ABStat::dump(std::ostream& os) const {
  // The total is the passed and rejected counts added together.
  os << "   triBoxCount  : " << triBoxCountS + triBoxCountF << "\n";
  os << "   triBoxCountS : " << triBoxCountS << "\n";
  os << "   triBoxCountF : " << triBoxCountF << "\n";
  os << "   isectABBox   : " << isectABBox << "\n";
  os << "   pop          : " << pop << "\n";
}

void ABStatPerMesh::dump(std::ostream& os) const {
  os << name.c_str() << "\n";
  ABStat::dump(os);
}

void dumpABStats() {
  theABStat.dump(std::clog);
  if (!abStatsPerMesh) return;
  std::clog << "-- objects: \n";
  for (const ABStatPerMesh& record : abStatMeshes) record.dump(std::clog);
}

// The switches and iterateCollidersCalls keep their values.
void resetABStats() {
  theABStat = ABStat();
  abStatMeshes.clear();
  abStatMesh = -1;
}

ABStatPerMesh* currentMeshStat() {
  // After a reset, abStatMesh is -1, so this yields null until a name is selected.
  return abStatsPerMesh && abStatMesh >= 0 && abStatMesh < int32_t(abStatMeshes.size()) ? &abStatMeshes[abStatMesh]
                                                                                       : nullptr;
}

void selectMeshStat(const eString& name) {
  for (size_t i = 0; i < abStatMeshes.size(); ++i)
    if (abStatMeshes[i].name == name) {
      abStatMesh = int32_t(i);
      return;
    }
  // Appending may move the vector's records, so an earlier currentMeshStat pointer must not be
  // kept past this.
  abStatMeshes.push_back(ABStatPerMesh());
  abStatMeshes.back().name = name;
  abStatMesh = int32_t(abStatMeshes.size()) - 1;
}

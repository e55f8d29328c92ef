#include "tools/DemoNpcMedia.h"

#include <string>

#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"

namespace demo {

eNPCMap* addNpcMap(eGroup* parent, float floorZ) {
  eNPCMap* map = new eNPCMap(eString(kNpcMapName), parent);
  map->setProbeCylinder(40, 100);
  map->setBounds(ePoint3(-600, -200, floorZ - 100), ePoint3(600, 1100, floorZ + 100));
  map->setStartPoint(ePoint3(0, 450, floorZ + 5));
  for (int i = 0; i < kPostCount; ++i) {
    eNaviPoint* post = new eNaviPoint(eString((kPostPrefix + std::to_string(i + 1)).c_str()), map);
    eSRP at = eSRP::identity();
    at.position = ePoint3(kPosts[i][0], kPosts[i][1], floorZ);
    post->setLocal(at);
  }
  return map;
}

}  // namespace demo

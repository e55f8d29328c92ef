#include "tools/ForestMedia.h"

#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "tools/FlowMedia.h"
#include "tools/ForestActors.h"
#include "tools/ForestClearing.h"
#include "tools/ForestCourse.h"
#include "tools/ForestCreatures.h"
#include "tools/ForestFountain.h"
#include "tools/ForestGadgets.h"
#include "tools/ForestGlue.h"
#include "tools/ForestNavi.h"
#include "tools/ForestParts.h"
#include "tools/ForestRides.h"
#include "tools/ForestSplines.h"
#include "tools/ForestVisibility.h"
#include "tools/LevelScripts.h"

namespace demo {
namespace {

// The checkpoint on the course between the medals and the finish.
constexpr float kCheckpointY = 600;

}  // namespace

bool writeForestMedia(const std::string& folder) {
  if (!writeCreatures(folder) || !writeSplineFollowers(folder) || !writeLevelActors(folder) ||
      !writeGadgetActors(folder) || !writeRides(folder) ||
      !writeNaviWalkers(folder) || !writeFountain(folder) || !writeGlueActors(folder) || !writeClearing(folder) ||
      !writeForestRock(folder) ||
      !writeLevelScripts(folder, "forest"))
    return false;
  return writeFrame(folder, "forest", [](eGroup* lit) {
    addCreatures(lit);
    addNaviWalkers(lit);
    addSplineFollowers(lit);
    addLevelActors(lit);
    addGadgetActors(lit);
    addRides(lit);
    addFountain(lit);
    addGlueActors(lit);
    addClearing(lit);
    addVisibility(lit);
    addCourse(lit);
    // Named after the start so that the level still begins at the start,
    // which sorts first; facing on along the course.
    placeProxy(lit, "zib02", "scripts/checkpoint.def", eProxy::OBJECT, ePoint3(0, kCheckpointY, kForestFloor),
               eQuat(0, 0, 1, 0));
  });
}

}  // namespace demo

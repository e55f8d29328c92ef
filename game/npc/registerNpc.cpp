// Registration of the non-player creatures' classes, in class-table order.
#include "core/lang/TypeInfo.h"
#include "game/npc/AStar.h"
#include "game/npc/BeeAttack.h"
#include "game/npc/Boids.h"
#include "game/npc/Butterfly.h"
#include "game/npc/DirAttack.h"
#include "game/npc/DirectionCtrl.h"
#include "game/npc/EmptyCtrl.h"
#include "game/npc/EnemyMapUpgrader.h"
#include "game/npc/FloatObject.h"
#include "game/npc/Flock.h"
#include "game/npc/FollowWPF.h"
#include "game/npc/GroupCtrl.h"
#include "game/npc/GroupManager.h"
#include "game/npc/HitForceCtrl.h"
#include "game/npc/KasztanCtrl.h"
#include "game/npc/MapGen.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/NeckCtrl.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "game/npc/PathCtrl.h"
#include "game/npc/PathFinder.h"
#include "game/npc/Plaszczka.h"
#include "game/npc/SplineBase.h"
#include "game/npc/SplineFly.h"
#include "game/npc/SplineSwim.h"
#include "game/npc/SplineWalk.h"
#include "game/npc/StrafeCtrl.h"
#include "game/npc/Szczeki.h"
#include "game/npc/Targeting.h"
#include "game/npc/TeleportCtrl.h"
#include "game/npc/Walk.h"
#include "scene/LevelPrep.h"

// Registers every NPC gadget, map, path, path-segment and navigation class's type info with the
// object system, one call each. The list follows the classes' names alphabetically, ignoring case,
// rather than their inheritance.
void registerNpcClasses() {
  Object::registerTypeInfo(&eAStar::typeInfo);
  Object::registerTypeInfo(&eBeeAttack::typeInfo);
  Object::registerTypeInfo(&eBoids::typeInfo);
  Object::registerTypeInfo(&eButterfly::typeInfo);
  Object::registerTypeInfo(&eDirAttack::typeInfo);
  Object::registerTypeInfo(&eDirectionCtrl::typeInfo);
  Object::registerTypeInfo(&eEmptyCtrl::typeInfo);
  Object::registerTypeInfo(&eEnemyMapUpgrader::typeInfo);
  // Several classes are registered here without a header of their own in the includes, among them
  // eEnumNavi, eNearestNavi, eRndNavi and eRndMapNavi. They come through the included navigation
  // header.
  Object::registerTypeInfo(&eEnumNavi::typeInfo);
  Object::registerTypeInfo(&eFloatCtrlObject::typeInfo);
  Object::registerTypeInfo(&eFloatObject::typeInfo);
  Object::registerTypeInfo(&eFlock::typeInfo);
  Object::registerTypeInfo(&eFlockAway::typeInfo);
  Object::registerTypeInfo(&eFlockEx::typeInfo);
  // eFlyWalkWPF is registered on its own type info even though its class definition uses eWalk's
  // dispatcher.
  Object::registerTypeInfo(&eFlyWalkWPF::typeInfo);
  Object::registerTypeInfo(&eFollowWPF::typeInfo);
  Object::registerTypeInfo(&eGroupCtrl::typeInfo);
  Object::registerTypeInfo(&eGroupManager::typeInfo);
  Object::registerTypeInfo(&eHitForceCtrl::typeInfo);
  Object::registerTypeInfo(&eKasztanCtrl::typeInfo);
  Object::registerTypeInfo(&eNaviCtrl::typeInfo);
  Object::registerTypeInfo(&eNaviPoint::typeInfo);
  Object::registerTypeInfo(&eNearestNavi::typeInfo);
  Object::registerTypeInfo(&eNeckCtrl::typeInfo);
  Object::registerTypeInfo(&eNPCMap::typeInfo);
  Object::registerTypeInfo(&eNPCPath::typeInfo);
  Object::registerTypeInfo(&eNPCPathSegment::typeInfo);
  Object::registerTypeInfo(&eNPCSegmentArc::typeInfo);
  Object::registerTypeInfo(&eNPCSegmentLine::typeInfo);
  Object::registerTypeInfo(&ePathCtrl::typeInfo);
  Object::registerTypeInfo(&ePathFinder::typeInfo);
  Object::registerTypeInfo(&ePlaszczka::typeInfo);
  Object::registerTypeInfo(&eRndMapNavi::typeInfo);
  Object::registerTypeInfo(&eRndNavi::typeInfo);
  Object::registerTypeInfo(&eSplineBase::typeInfo);
  Object::registerTypeInfo(&eSplineFly::typeInfo);
  Object::registerTypeInfo(&eSplineSwim::typeInfo);
  Object::registerTypeInfo(&eSplineWalk::typeInfo);
  Object::registerTypeInfo(&eStrafeCtrl::typeInfo);
  Object::registerTypeInfo(&eSzczeki::typeInfo);
  Object::registerTypeInfo(&eTargeting::typeInfo);
  Object::registerTypeInfo(&eTeleportCtrl::typeInfo);
  Object::registerTypeInfo(&eWalk::typeInfo);
  Object::registerTypeInfo(&eWalkWPF::typeInfo);
  // The NPC map's hooks are installed only after all the types above are registered.
  eNPCMap::installHooks();
  // Level preparation gets regenerateNPCMaps through this hook, so it calls back into the NPC code
  // without depending on these headers.
  theLevelPrepHooks.regenerateNPCMaps = regenerateNPCMaps;
}

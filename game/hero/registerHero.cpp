// Registration of the hero movement classes, in class-table order; the
// history is the hero query's source of hull settings.
#include "collision/HeroServices.h"
#include "core/lang/Hooks.h"
#include "core/lang/TypeInfo.h"
#include "game/hero/Carrier.h"
#include "game/hero/EarWalk.h"
#include "game/hero/EdgeHang.h"
#include "game/hero/EffectsSeam.h"
#include "game/hero/ExactRotCtrl.h"
#include "game/hero/ExtraAlbox.h"
#include "game/hero/FlyingHelmet.h"
#include "game/hero/History.h"
#include "game/hero/Ice.h"
#include "game/hero/Jump.h"
#include "game/hero/NaviServices.h"
#include "game/hero/ParentListener.h"
#include "game/hero/Physics.h"
#include "game/hero/Push.h"
#include "game/hero/SimpleWalk.h"
#include "game/hero/SnowboardJump.h"
#include "game/hero/SnowboardPhysics.h"
#include "game/hero/SnowboardRamp.h"
#include "game/hero/Spring.h"
#include "game/hero/Strafe.h"
#include "game/hero/Swamp.h"
#include "game/hero/Walking.h"
#include "game/hero/WaterPhysics.h"
#include "game/hero/WhaleManager.h"
#include "game/hero/WhalePhysics.h"

namespace {

// The walking mode's navigation order comes with gameplay.
const eHookInfo kHeroHooks[] = {
    E_HOOK(theHeroNaviHooks.findNavigator, "eGotoNavi"),
};

}  // namespace

// Adds each hero movement class's type info to the class table with one Object::registerTypeInfo
// call per class, then wires the hero query, navigation and effects hooks.
void registerHeroClasses() {
  Object::registerTypeInfo(&eBasePhysics::typeInfo);
  Object::registerTypeInfo(&eEarWalkPhysics::typeInfo);
  Object::registerTypeInfo(&eEdgePhysics::typeInfo);
  Object::registerTypeInfo(&eExactRotCtrl::typeInfo);
  Object::registerTypeInfo(&eExtraAlbox::typeInfo);
  Object::registerTypeInfo(&eFlyingHelmetPhysics::typeInfo);
  Object::registerTypeInfo(&eHeroParent::typeInfo);
  Object::registerTypeInfo(&eHistory::typeInfo);
  Object::registerTypeInfo(&eIcePhysics::typeInfo);
  Object::registerTypeInfo(&eJumpPhysics::typeInfo);
  Object::registerTypeInfo(&eParentListener::typeInfo);
  // ePhysics is the parent type that eWhalePhysics names in its class definition; it is registered
  // here alongside the modes derived from it.
  Object::registerTypeInfo(&ePhysics::typeInfo);
  Object::registerTypeInfo(&ePushableObject::typeInfo);
  Object::registerTypeInfo(&ePushPhysics::typeInfo);
  Object::registerTypeInfo(&eSnowboardJumpPhysics::typeInfo);
  Object::registerTypeInfo(&eSnowboardOrientation::typeInfo);
  Object::registerTypeInfo(&eSnowboardPhysics::typeInfo);
  Object::registerTypeInfo(&eSnowboardRampPhysics::typeInfo);
  Object::registerTypeInfo(&eSpeedUpPhysics::typeInfo);
  Object::registerTypeInfo(&eSpringPhysics2::typeInfo);
  Object::registerTypeInfo(&eSpringTrunk2::typeInfo);
  Object::registerTypeInfo(&eStrafeJumpPhysics::typeInfo);
  Object::registerTypeInfo(&eStrafePhysics::typeInfo);
  Object::registerTypeInfo(&eStrafeTarget::typeInfo);
  Object::registerTypeInfo(&eSwampRidePhysics::typeInfo);
  Object::registerTypeInfo(&eWalkingPhysics::typeInfo);
  Object::registerTypeInfo(&eWaterPhysics::typeInfo);
  // The boat pair: eWhalePhysics::begin finds the eWhaleManager gadget on the actor through
  // eWhaleManager::typeInfo, and stops with an error when the actor has none.
  Object::registerTypeInfo(&eWhaleManager::typeInfo);
  Object::registerTypeInfo(&eWhalePhysics::typeInfo);
  Object::registerTypeInfo(&SimpleWalk::typeInfo);
  // This is a plain assignment, so the hero query's hull settings come from findHeroHullSettings,
  // and any later assignment replaces it rather than adding to it.
  theHeroQueryHooks.findHullSettings = findHeroHullSettings;
  // kHeroHooks holds a single entry, which binds the navigator lookup hook to the name
  // "eGotoNavi".
  registerHooks(kHeroHooks);
  // The effects hooks are installed last, after all the types and the other hooks above.
  registerEffectsHooks();
}

// Registration of the gameplay gadgets, in class-table order.
#include "core/lang/TypeInfo.h"
#include "game/gadgets/Activate.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/AddNode.h"
#include "game/gadgets/AddPowerUp.h"
#include "game/gadgets/AttackSphere.h"
#include "game/gadgets/BonusShooting.h"
#include "game/gadgets/CloneChild.h"
#include "game/gadgets/CylinderIsectGadget.h"
#include "game/gadgets/DebugGadgets.h"
#include "game/gadgets/EggTarget.h"
#include "game/gadgets/EggsFactory.h"
#include "game/gadgets/EnemyKiller.h"
#include "game/gadgets/Energy.h"
#include "game/gadgets/FlyingEgg.h"
#include "game/gadgets/FlyingObject.h"
#include "game/gadgets/FlyingTarget.h"
#include "game/gadgets/FreeRotate.h"
#include "game/gadgets/GotoNavi.h"
#include "game/gadgets/Gravity.h"
#include "game/gadgets/GroupMsgForward.h"
#include "game/gadgets/HeroParams.h"
#include "game/gadgets/Kalmar.h"
#include "game/gadgets/LevelSetup.h"
#include "game/gadgets/LightBlinker.h"
#include "game/gadgets/LookAtAndFollow.h"
#include "game/gadgets/MoveTo.h"
#include "game/gadgets/MultiLookAt.h"
#include "game/gadgets/MultiTargetThrower.h"
#include "game/gadgets/ObjectChain.h"
#include "game/gadgets/ObjectLinker.h"
#include "game/gadgets/ObjectThrower.h"
#include "game/gadgets/PadSequence.h"
#include "game/gadgets/PersistentFloatRef.h"
#include "game/gadgets/PowerUp.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/gadgets/SetRotation.h"
#include "game/gadgets/SimpleCR.h"
#include "game/gadgets/SphereIsectGadget.h"
#include "game/gadgets/TargetGenerator.h"
#include "game/gadgets/TraceGadget.h"
#include "game/gadgets/WaterBullet.h"
#include "game/gadgets/WhaleRingManager.h"
#include "game/gadgets/ZibKiller.h"
#include "jix/Actor.h"
#include "zib2/game/FrameLogHooks.h"

// Hands each gadget class's static typeInfo to Object::registerTypeInfo, one call per class, then
// fills three hook slots with functions defined outside this file. The hooks are plain
// assignments, so anything that reads theHeroNaviHooks, theHeroQueryHooks or theFrameLogHooks
// before this function has run does not see these functions. Running it again assigns the same
// functions again.
void registerGadgetClasses() {
  Object::registerTypeInfo(&eActivate::typeInfo);
  Object::registerTypeInfo(&eAddFX::typeInfo);
  Object::registerTypeInfo(&eAddNode::typeInfo);
  Object::registerTypeInfo(&eAddPowerUp::typeInfo);
  Object::registerTypeInfo(&eAttackSphere::typeInfo);
  Object::registerTypeInfo(&eBonusShooting::typeInfo);
  Object::registerTypeInfo(&eBugFinder::typeInfo);
  Object::registerTypeInfo(&eCloneChild::typeInfo);
  Object::registerTypeInfo(&eCylinderIsectGadget::typeInfo);
  Object::registerTypeInfo(&eEggsFactory::typeInfo);
  Object::registerTypeInfo(&eEggsNotStatic::typeInfo);
  Object::registerTypeInfo(&eEggTarget::typeInfo);
  // eZibKiller's begin looks for the hero's eEnemyKiller, so this class has to be known for the
  // hero's script to carry one.
  Object::registerTypeInfo(&eEnemyKiller::typeInfo);
  Object::registerTypeInfo(&eEnergy::typeInfo);
  Object::registerTypeInfo(&eFlyingEgg::typeInfo);
  Object::registerTypeInfo(&eFlyingObjectCtrl::typeInfo);
  Object::registerTypeInfo(&eFlyingTarget::typeInfo);
  Object::registerTypeInfo(&eFocMill471Deflector::typeInfo);
  Object::registerTypeInfo(&eFreeRotate::typeInfo);
  Object::registerTypeInfo(&eGloveBullet::typeInfo);
  Object::registerTypeInfo(&eGloveTarget::typeInfo);
  Object::registerTypeInfo(&eGotoNavi::typeInfo);
  Object::registerTypeInfo(&eGoUpAndDown::typeInfo);
  Object::registerTypeInfo(&eGravity::typeInfo);
  Object::registerTypeInfo(&eGroupMsgForward::typeInfo);
  Object::registerTypeInfo(&eHeroParams::typeInfo);
  Object::registerTypeInfo(&eKalmar::typeInfo);
  Object::registerTypeInfo(&eLightBlinker::typeInfo);
  Object::registerTypeInfo(&eLookAtAndFollow::typeInfo);
  Object::registerTypeInfo(&eMoveTo::typeInfo);
  Object::registerTypeInfo(&eMtlConverter::typeInfo);
  Object::registerTypeInfo(&eMultiLookAt::typeInfo);
  Object::registerTypeInfo(&eMultiLookAtTarget::typeInfo);
  Object::registerTypeInfo(&eMultiTargetThrower::typeInfo);
  Object::registerTypeInfo(&eObjectChain::typeInfo);
  Object::registerTypeInfo(&eObjectLinker::typeInfo);
  Object::registerTypeInfo(&eObjectThrower::typeInfo);
  Object::registerTypeInfo(&ePadSeqeunce::typeInfo);
  Object::registerTypeInfo(&ePersistentFloatRef::typeInfo);
  Object::registerTypeInfo(&ePhysicsParamBlock::typeInfo);
  Object::registerTypeInfo(&ePlayerStart::typeInfo);
  Object::registerTypeInfo(&ePowerUp::typeInfo);
  Object::registerTypeInfo(&ePowerUpManager::typeInfo);
  Object::registerTypeInfo(&eSetRotation::typeInfo);
  Object::registerTypeInfo(&eShowCMeshes::typeInfo);
  Object::registerTypeInfo(&eSimpleCR::typeInfo);
  Object::registerTypeInfo(&eSphereIsectGadget::typeInfo);
  Object::registerTypeInfo(&eTargetGenerator::typeInfo);
  Object::registerTypeInfo(&eTraceGadget::typeInfo);
  Object::registerTypeInfo(&eWaterBullet::typeInfo);
  Object::registerTypeInfo(&eWaterTarget::typeInfo);
  Object::registerTypeInfo(&eWhaleRingManager::typeInfo);
  Object::registerTypeInfo(&eXformsContinuityChecker::typeInfo);
  Object::registerTypeInfo(&eZib3L01BoxZoneCameraInstaller::typeInfo);
  Object::registerTypeInfo(&eZibKiller::typeInfo);
  // Hero navigation and attack-state queries are routed to findHeroNavigator and
  // findHeroAttackState through these global slots, so code that only sees the hook structs can
  // reach hero-specific logic.
  theHeroNaviHooks.findNavigator = findHeroNavigator;
  theHeroQueryHooks.findAttackState = findHeroAttackState;
  // The frame log's energy query returns false and leaves *energy untouched when the actor has no
  // ePowerUpManager. Otherwise it writes the manager's _energy and returns true. For example, a
  // manager holding 75 writes 75. The actor pointer is dereferenced, so it must not be null.
  theFrameLogHooks.energy = [](Actor* actor, int32_t* energy) {
    // The static_cast holds because findGadget was asked for ePowerUpManager's own typeInfo.
    const auto* manager = static_cast<ePowerUpManager*>(actor->findGadget(&ePowerUpManager::typeInfo));
    if (manager) *energy = manager->_energy;
    return manager != nullptr;
  };
}

// Registration of the animation classes, in class-table order, and the
// scene's hooks that animation fills.
#include "anim/AnimState.h"
#include "anim/BezierSplineNode.h"
#include "anim/BlockIndexCtrl.h"
#include "anim/ComponentCtrl.h"
#include "anim/Ctrl.h"
#include "anim/ExtraCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/LookAtCtrl.h"
#include "anim/MorpherMod.h"
#include "anim/MultiCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "anim/PhyTriMesh.h"
#include "anim/Track.h"
#include "core/math/SRP.h"
#include "scene/LevelHooks.h"
#include "scene/LevelPrep.h"
#include "scene/SceneHooks.h"

namespace {

// A registered name with no class behind it: archives naming it cannot be read.
constinit const eTypeInfo strangeController("eStrangeController", 0x01312445, &eRefCounter::typeInfo,
                                            eFactory<eObject, eCreation::abstract>, noHandler, false,
                                            eCreation::abstract);

// Casts to the multi controller of kind C and returns its first controller. The result is null
// when the cast fails or the multi controller holds no controllers.
template <class C>
C* firstOfMulti(C* ctrl) {
  eMultiCtrl<C>* multi = eKindCast<eMultiCtrl<C>>(ctrl);
  return multi && multi->_ctrls.count > 0 ? multi->_ctrls[0].get() : nullptr;
}

// The rotation track of a combined transform controller, null for any other.
eRotationTrack* combinedRotationTrack(eCtrl<eSRP>* ctrl) {
  // The rotation controller is cast as well. A combine controller whose rotation part is some
  // other kind gives null, the same as a controller that is not a combine controller.
  eSRPCombineCtrl* combine = eKindCast<eSRPCombineCtrl>(ctrl);
  return combine ? eKindCast<eRotationTrack>(combine->getRotCtrl()) : nullptr;
}

// Fills the level, scene and level-prep hook tables with animation code. Those modules can then
// reach multi controllers, skins and combined rotation tracks through function pointers without
// including these classes.
void installHooks() {
  theLevelHooks.firstOfMultiSRPCtrl = firstOfMulti<eSRPCtrl>;
  theLevelHooks.firstOfMultiFloatCtrl = firstOfMulti<eFloatCtrl>;
  // A modifier that is not a skin gives -1, which tells it apart from a skin with no bones (0).
  theLevelHooks.skinBoneCount = [](eModifier* modifier) {
    const ePhyTriMesh* skin = eKindCast<ePhyTriMesh>(modifier);
    return skin ? skin->_bones.count : -1;
  };
  theSceneHooks.unrefPhysiqueBones = ePhyTriMesh::unrefPhysiqueBones;
  // Gives -1 when the controller has no combined rotation track, and 0 for a track without keys.
  theLevelPrepHooks.combinedRotationKeyCount = [](eCtrl<eSRP>* ctrl) {
    const eRotationTrack* track = combinedRotationTrack(ctrl);
    return track ? track->_keys.count : -1;
  };
  // A key outside [0, count), or a controller without a combined rotation track, leaves everything
  // unchanged.
  theLevelPrepHooks.removeCombinedRotationKey = [](eCtrl<eSRP>* ctrl, int32_t key) {
    eRotationTrack* track = combinedRotationTrack(ctrl);
    if (track && key >= 0 && key < track->_keys.count) track->_keys.remove(key);
  };
}

}  // namespace

void registerAnimClasses() {
  const eTypeInfo* const classes[] = {
      &eAnimState::typeInfo,
      &eBezierSplineNode::typeInfo,
      &eBlockIndexCtrl::typeInfo,
      &eCtrl<ePoint3>::typeInfo,
      &eCtrl<eQuat>::typeInfo,
      &eCtrl<eSRP>::typeInfo,
      &eCtrl<float>::typeInfo,
      &eCtrlBase::typeInfo,
      &eExtraPosMultiCtrl::typeInfo,
      &eExtraRotCtrl::typeInfo,
      &eExtraRotMultiCtrl::typeInfo,
      &eGiraffeNeck::typeInfo,
      &eLeafCtrl<eFloatKey>::typeInfo,
      &eLeafCtrl<ePoint3Key>::typeInfo,
      &eLeafCtrl<eRotationKey>::typeInfo,
      &eLookAtCtrl::typeInfo,
      &eMorpherMod::typeInfo,
      &eMorpherTarget::typeInfo,
      &eMultiBlockIndexCtrl::typeInfo,
      &eMultiCtrl<eFloatCtrl>::typeInfo,
      &eMultiCtrl<ePoint3Ctrl>::typeInfo,
      &eMultiCtrl<eRotationCtrl>::typeInfo,
      &eMultiCtrl<eSRPCtrl>::typeInfo,
      &ePathConstrainCtrl::typeInfo,
      &ePhyTriMesh::typeInfo,
      &eSpline3D::typeInfo,
      &eSRPCombineCtrl::typeInfo,
      &strangeController,
      &eTrack::typeInfo,
      &eXYZEulerRotation::typeInfo,
      &eXYZPoint3Ctrl::typeInfo,
  };
  // Registers the records one call each, in array order, and installs the hooks only after all of
  // them are registered.
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
  installHooks();
}


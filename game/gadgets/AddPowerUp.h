#pragma once
// Puts a pickup onto its actor while the gadget's state lasts: any actor loaded
// by name with Actor::load, a private copy from Cache::getPrivate. It goes
// under the named node ".nodeName" of the actor (the default) at its own size,
// scale 1 / the node's world scale (restart puts it back there); in the scene's
// shared group "eAddPowerUp group" ("attachToSceneRoot"; the group is made
// before the child ahead of "$XRefEnv", else appended); or in place of a named
// animated transform of the actor ("reattachToParentSpace": the pickup follows
// the transform's eSRPCombineCtrl position and rotation, the first track of a
// multi-track one; an actor without a box of its own and no actor above it is
// wrapped in "#albox of <name>" with one box around its subtree's boxes and the
// pickup's, getSumAndRemoveALBox; replacing the actor itself, with no
// ".nodeName", is the gadget error).
//
// It can turn the pickup to the camera (billboarding, replacing pickups only:
// it reads theApplication's observer, and without a source controller the scale
// stays), pass messages on to it ("forward" sends through the sender of
// "forward"), leave it in world space and move it to a transform. Without a
// pickup the messages are not heard and "isTargetVisible" is false. The texts
// are read per state: "<gadget>.nodeName", ".powerUpName". Main thread only.
#include <cstdint>

#include "anim/Ctrl.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/Box3.h"
#include "jix/Gadget.h"

class eGroup;
class eNode;

class eAddPowerUp : public Gadget {
  E_DECLARE_CLASS(eAddPowerUp);

 public:
  // The properties, "detach", "forward" (an eString2), "enableBillboarding",
  // "disableBillboarding", "enableAtXform" (a transform), the status.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Loads and places the pickup. Without "powerUpName" a console note and
  // nothing else. Fatal: an unknown "nodeName" (unless attachToSceneRoot),
  // a replaced node that is no transform, a pickup without a collision box
  // where the actor gets a "#albox of" group.
  void begin(Actor* actor, State* state) override;
  // Ends the pickup's scripts and takes it out.
  void end(Actor* actor, State* state) override;
  // "isTargetVisible": the pickup is enabled and visible (false without one).
  bool status(const eString& name, eObject* argument) override;
  // Billboarding of a replacing pickup: the camera's rotation, the replaced
  // transform's animated scale.
  void update(eAnimate& player) override;
  // A pickup placed under its node goes back there at its own size.
  void restart() override;

  eNode* powerUp() const { return _powerUp; }

  eRef<eNode> _powerUp;
  eRef<eNode> _target;  // the node it hangs under, or the one it replaced
  eRef<eSRPCtrl> _sourceCtrl;  // the replaced transform's animation
  bool _reattachToParentSpace = false;
  bool _billboarding = false;
  bool _useXformScale = false;
  bool _attachToSceneRoot = false;

 private:
  // The scene's "eAddPowerUp group", made when missing.
  eGroup* sceneGroup();
  // The pickup in place of the target transform (fatal: the target is the
  // actor itself or no transform).
  void replaceTarget(Actor* actor, const eString& powerUpName);
  // The replaced transform's animation, taken over by the pickup.
  void takeOverAnimation(eNode* target);
  // Wraps the actor in its "#albox of" group with one box around it and
  // the pickup.
  void groupUnderOneBox(Actor* actor, const eString& powerUpName);
};

// The union of the collision boxes in root's subtree, each box removed.
eBox3 getSumAndRemoveALBox(eNode* root);

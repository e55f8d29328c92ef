#pragma once
// A scripted prop that falls onto the ground below it and stays there
// (eGravitation): each tick it finds the ground under its actor (with a ground
// probe of its own, or from the NPC map of the actor's path finder), moves the
// actor down with a speed that grows by the gravity factor (factor x t^2,
// gravityFactor) and lands it, which the script reads as "isOnTheFloor". A
// negative factor makes the prop rise and never land. Optionally (castShadow) a
// blob shadow is laid on the ground under the actor when it begins. The archive
// record is the gadget's alone. Main thread only.
//
// The ground comes from its own eGroundTest ("gravity ground test", radius and
// height 1, found or made as the actor's last child) or, with useGT false, from
// the NPC map of the path finder of its state (0.9 z + 0.1 cell height; walls
// and marked cells have none; outside the map the prop stays); without a path
// finder it probes itself. Ground up to 0.01 below the prop still holds it (the
// probe's trace wobbles by millionths), so a resting prop stays on the floor.
// The shadow is the first eTriMesh of the scene archive shadowMesh (a private
// cached copy, cloned) on a pivot "shadowPivot" under the actor, laid 5 above
// the ground a vertical trace finds over the actor box's overlap list at begin
// (scale 0 without ground; no shadow without a mesh); while running it stays in
// the world, its alpha falls 0.05 x t and its scale grows to 1.3 x shadowScale;
// a restart puts it back under the actor, unfaded; a begin again lays a new one
// in its place.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"

class eGroundTest;
class eNode;
class ePathFinder;
class ePivot;

class eGravitation : public Gadget {
  E_DECLARE_CLASS(eGravitation);

 public:
  // The properties, "setStartSpeed", "setGravityFactor", "isOnTheFloor".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The ground source (the probe, or the path finder of the state: without
  // one the probe) and the shadow.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override;

  // The first probe of the actor's subtree, else a new one as its last
  // child; a column of radius and height 1 at the actor.
  void bindProbe(Actor* actor);
  // The shadow mesh of the archive on a pivot under the actor, laid on the
  // ground below it, in place of the shadow of an earlier begin; nothing
  // when the archive holds no triangle mesh.
  void buildShadow(Actor* actor);
  // The ground under q into height, found telling whether there is any;
  // false (the prop stays where it is) outside the path finder's map.
  bool groundUnder(const ePoint3& q, bool& found, float& height);

  eRef<eGroundTest> _probe;
  float _fallSpeed = 0;
  bool _useGravitation = true;
  float _startSpeed = 0;
  float _gravityFactor = 5;
  bool _onTheFloor = false;
  bool _useWorldSRP = false;
  bool _castShadow = false;
  eString _shadowMesh;
  float _shadowScale = 1;
  eSRP _shadowSRP = eSRP::identity();
  bool _useProps = true;
  float _messageStartSpeed = 0;
  float _messageGravityFactor = 0;
  bool _useGT = true;
  float _shadowFade = 1;
  eRef<ePivot> _shadowPivot;
  eRef<eNode> _shadow;  // the mesh on the pivot, whose alpha fades
  eRef<ePathFinder> _pathFinder;
};

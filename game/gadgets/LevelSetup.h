#pragma once
// Gadgets written for one level's setup. ePlayerStart is a hero start point
// placed by a script: a hero-category eProxy named like the gadget, yaw by
// binaryAngleOfDegrees, appended to the current scene until end, where the game
// application's start search takes it. eZib3L01BoxZoneCameraInstaller widens
// the camera box zone of the first island and wires its "offsetZ.blend" to the
// hero's camera height; anything but a box zone whose first enter action is for
// an eCamera with an ePathCamCtrl is warned about and left alone (hence the
// library links camera). eFocMill471Deflector keeps the hero out of the mill's
// corner; eShowCMeshes is a name scripts may declare that does nothing. Main
// thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Box3.h"
#include "jix/Gadget.h"

class eProxy;
class eTransform;

// A hero proxy named like the gadget, at its position and turned by its yaw
// about z, in the current scene from begin to end: the game's player-start
// search takes it like a proxy of the level file.
class ePlayerStart : public Gadget {
  E_DECLARE_CLASS(ePlayerStart);

 public:
  // The position and the yaw (degrees).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Begun again without an end, the earlier proxy leaves the scene first.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;

  float _x = 0, _y = 0, _z = 0;
  float _yaw = 0;
  eRef<eProxy> _proxy;
};

// At begin, the box zone of the current scene named by "name": 200 wider on
// both sides in x and 300 longer toward +y, the path camera its first enter
// action cuts to no longer stops at its path's end, and the hero is told
// "offsetZ.blend" (z, 30) on entering and (0, 30) on leaving. Without the
// zone or a hero nothing happens; a node that is no box zone, or a zone
// whose first enter action is not for a level camera with a path
// controller, is warned about and left as it is.
class eZib3L01BoxZoneCameraInstaller : public Gadget {
  E_DECLARE_CLASS(eZib3L01BoxZoneCameraInstaller);

 public:
  static constexpr float kWiden = 200, kLengthen = 300;
  static constexpr float kBlendTime = 30;

  // The properties z and name.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;

  float _z = 256;
  eString _zoneName{"BoxZone02"};
};

// Every frame, for the owner's transforms "Box14" and then "Box15": a hero
// inside the box corner (-370, -230, -200)..(-100, 30, 10) of the
// transform's frame is pushed out toward -y, onto y -230 above z -90 and
// below a slope from y -100 at z -200 to y -230 at z -90 further down.
class eFocMill471Deflector : public Gadget {
  E_DECLARE_CLASS(eFocMill471Deflector);

 public:
  static constexpr eBox3 kCorner{{-370, -230, -200}, {-100, 30, 10}};

  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  // The hero (a transform) kept out of box's corner.
  static void deflect(eTransform* box, eTransform* hero);

  eWeakLink<eTransform> _boxes[2];
};

// Declared by scripts; answers nothing and does nothing.
class eShowCMeshes : public Gadget {
  E_DECLARE_CLASS(eShowCMeshes);
};

#pragma once
// The gadgets that install extra controllers on bones of their actor: the look
// gadget (eLookAtCtrl, the base of every look controller) turns a bone: it
// installs or shares the bone's eExtraRotMultiCtrl, and its end puts the
// wrapped controller back or takes the wrapper out of an eExtraPosMultiCtrl
// chain (fatal "problems" for any other such chain). The neck gadget
// (eGiraffeNeck) raises one: an eExtraPosMultiCtrl in offset mode on the neck.
// eBoneLink holds a found bone counted, except the actor itself (no cycle
// through its gadgets). Ending a wrapper on a bone without controller gives it
// its pose back. axisTurn (an axis number outside 0..2 is a gadget error naming
// the property) and twoAxisTurn (Q2 × Q1 about "axis" and "secondAxis") serve
// the look controllers below.
#include <cstdint>

#include "anim/ExtraCtrl.h"
#include "core/lang/Ref.h"
#include "jix/Gadget.h"

class eNode;
class eTransform;
struct eQuat;

// A bone of the owner found by name. The bone is counted unless it is the
// owner itself: the owner holds its gadgets and outlives them, and a count
// on it from one of them would be a cycle.
class eBoneLink {
 public:
  void set(eTransform* bone, Actor* owner);
  void clear() { set(nullptr, nullptr); }
  eTransform* get() const { return _bone; }

 private:
  eTransform* _bone = nullptr;
  eRef<eTransform> _count;
};

class eLookAtCtrl : public Gadget {
  E_DECLARE_CLASS(eLookAtCtrl);

 public:
  // Declares the script interface on "enum"; answers -1 to every message.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the bone and installs an eExtraRotMultiCtrl there, or shares the
  // one already installed.
  void begin(Actor* actor, State* state) override;
  // Takes the controller out of the bone's chain.
  void end(Actor* actor, State* state) override;
  // While disabled, the extra rotation glides back to none.
  void update(eAnimate& player) override;
  void applyProperties(State* state) override;
  void restart() override;

  eRef<eExtraRotMultiCtrl> getController() const { return _ctrl; }
  void setRotationIfEnabled(const eQuat& q);
  // A turn by angle (65536 to the full turn) about the "axis" property's axis.
  void setRotationAngle(int16_t angle);
  // The turn by angle about axis number `axis` (0 x, 1 y, 2 z); any other
  // number is a gadget error naming the property that gave it.
  eQuat axisTurn(const char* property, int32_t axis, int32_t angle);
  // Q2 x Q1: Q1 turns by first about "axis", Q2 by second about secondAxis.
  eQuat twoAxisTurn(int32_t first, int32_t secondAxis, int32_t second);

  eBoneLink _bone;
  eRef<eExtraRotMultiCtrl> _ctrl;
  int32_t _axis = 0;      // 0 x, 1 y, 2 z
  int16_t _maxAngle = 0;  // 65536 to the full turn
  bool _isPostRotated = false;
  // Stored script properties, at their declared defaults.
  bool _enabled = false;
  float _interpolationFactor = 0.2f;
  bool _applyInWorld = false;
};

// Raises its actor's neck: adds a world offset to the neck bone's position.
class eGiraffeNeck : public Gadget {
  E_DECLARE_CLASS(eGiraffeNeck);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;

  // On: lifts the neck by what height lies above its parent transform's
  // world z (never down). Off: no offset.
  void setNeckHeight(float height, bool on);
  float getNeckExtension() const;

  eRef<eExtraPosMultiCtrl> _ctrl;
  eBoneLink _neck;
};

#pragma once
// The script gadget through which an actor reads the game pad (ePadGadget).
// Once per update it turns pad 0's game actions into one word of button bits
// named after a console pad's buttons (kPadCross ...; L1 and R1 never set),
// shapes both sticks with a dead zone (and the left one with a 0.9 saturation),
// and tracks a heading: the rotation about the vertical axis, relative to the
// camera, that the actor should turn to, at an accelerating, limited rate. It
// answers script statuses, sends its actor an event for each pressed and
// released button the actor's scripts listen to (the bits of their pad
// when-clauses, collected at begin by ePadButtonFinder, with the cross-only
// mode of scripts that listen to cross alone in at most three states), and
// offers its values to movement code. The release latches of the four face
// buttons are process-wide (clearReleaseLatches). The hero's "disableSteering"
// is passed on to the application and the "UserInterfaceGadget" node. Steering
// or a subjective view silences stick, buttons and events. Main thread only.
//
// app/PadHeading.cpp: getCameraYaw (the observer's forward or up axis on the
// ground; no observer: a view along +y), getStickHeading (the product of the
// two unit vectors held to -1..1 before its arc cosine), trackDirection
// (averaged history, accelerating turn, reversal). Its debug plots
// padPlotStick, padPlotEyeDirection, padPlotHeading are entries 1 to 3 of
// padTrailInput.
#include <cstdint>

#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"
#include "jix/StateAction.h"

class Property;
class eNode;

// Button bits, by the names scripts use.
enum : uint32_t {
  kPadIdle = 0x1,  // left stick within the dead zone
  kPadStick = 0x2,
  kPadStickLeft = 0x4,
  kPadStickRight = 0x8,
  kPadStickUp = 0x10,  // pushed forward
  kPadStickDown = 0x20,
  kPadCross = 0x40,
  kPadCircle = 0x80,
  kPadQuad = 0x100,
  kPadTri = 0x200,
  kPadL1 = 0x400,  // no action sets it
  kPadL2 = 0x800,
  kPadR1 = 0x1000,  // no action sets it
  kPadR2 = 0x2000,
  kPadSb1 = 0x10000,
  kPadSb2 = 0x20000,
  kPadStart = 0x40000,
};

// The face buttons count only after their action has been seen released
// once since their latch was cleared, so a button already held when a game
// screen changes does not act on the new one. The latches outlive every
// gadget and level; which: the face-button bits (cross, circle, quad, tri)
// whose latches to clear. The pause menu's unfreeze clears all four, the
// yes/no question cross and tri, restart cross. Test fixtures clear all.
void clearReleaseLatches(uint32_t which);
inline constexpr uint32_t kPadFaceButtons = kPadCross | kPadCircle | kPadQuad | kPadTri;

// The debug plots of the statistics overlay's pad trails (entries 1 to 3 of
// padTrailInput, which resetProfiler clears): the processed left stick (x,
// forward), the eye-blended direction and the heading.
extern ePoint2& padPlotStick;
extern ePoint2& padPlotEyeDirection;
extern ePoint2& padPlotHeading;

class ePadGadget : public Gadget {
  E_DECLARE_CLASS(ePadGadget);

 public:
  // The steering and view messages, "propChanged" and the declarations.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // A listed cross state entered or left.
  void applyProperties(State* state) override;
  void leaveState(State* state) override;
  void update(eAnimate& player) override;
  void restart() override;
  // For the properties declared without storage ("resetJump", "resetPunch").
  virtual void propertyChanged(const eString& name, Property* property);

  // What movement code, cameras and mini-games read every frame.
  ePoint3 getStick() const { return _stick; }
  float getStickLength() const { return _stickLength; }
  ePoint3 getRightStick() const { return _rightStick; }
  float getDeadZone() const { return deadZone; }
  eQuat getTargetRotation() const { return _targetRotation; }
  int16_t getHeadingDelta() const { return _headingDelta; }
  bool isStickInDeadZone() const { return _stickLength <= deadZone; }
  bool isStickActive() const { return _stickLength > deadZone; }
  // The rotation about +z that turns a model facing its local -y toward the
  // stick direction (x right, y back) as seen from the camera; z is unused.
  eQuat getStickHeading(float x, float y, float z);
  eQuat getStickHeading(const ePoint3& v) { return getStickHeading(v.x, v.y, v.z); }
  uint32_t getButtons() const { return _buttons; }
  // A released jump or punch ends its held-since-reset bit; the word
  // becomes this update's, the old one the previous update's.
  void setButtons(uint32_t word);
  bool wasPressed(uint32_t mask) const { return (mask & _buttons) && !(mask & _prevButtons); }
  bool wasReleased(uint32_t mask) const { return !(mask & _buttons) && (mask & _prevButtons); }
  // The camera's heading about +z: its forward axis on the ground, or its up
  // axis when that lies longer there (a camera looking steeply down).
  eQuat getCameraYaw();

  bool _steeringDisabled = false;
  bool _subjectiveView = false;
  uint32_t _continuous = 0;  // jump (0x40) or punch (0x80) held since a reset
  uint32_t _prevButtons = 0;
  uint32_t _buttons = 0;
  // Cleared until the first update after creation or a restart, which takes
  // the one-shot buttons without a latch (sb1, sb2) already held as held
  // before: a key kept down across a level load or a respawn is not a new
  // press. Start has no press event, only its status, which reads the
  // current word. The held modes (L2, R2) and the stick count as pressed then,
  // so that a mode still held goes on in the new level.
  bool _seeded = false;
  uint32_t _listenMask = 0;  // the bits the scripts listen to
  float deadZone = 0.1f;
  ePoint3 _stick;  // x right, y back
  float _stickLength = 0;
  float firstRangeZone = 0.6f;
  ePoint3 _rightStick;
  bool allowInvertDirectionTracking = false;
  bool _invertDirection = false;
  float perFrameMaximumAngle = 10;  // degrees per frame
  float staticAngleTime = 3;        // stored only
  float perFrameAngleIncrease = 0.1f;
  float _turnSpeed = 0;
  float staticDeltaAngle = 90;
  bool waitForDirection = false;
  ePoint3 _savedStick;
  eQuat _targetRotation = eQuat::identity();
  int16_t _headingDelta = 0;  // binary angle
  ePoint3 _history[5];        // newest first
  bool autoEyeDirectionEnabled = false;
  float _staticDelta = 0;
  float _staticStart = 0;
  float _staticTime = 0;
  float _staticSpeed = 0;
  float toDemandVelocity = 25;
  float toDemandVelocityIncrease = 0.1f;
  bool allowRotationFromRightStick = false;
  bool invertRotation = false;
  bool remapActionKeysToArrows = false;
  bool stickUpIsCross = false;
  float _inDeadZoneTime = 0;
  TArray<State*> _crossStates;  // up to three states with cross clauses
  bool _crossOnly = false;
  bool _inCrossState = false;
  eNode* _uiNode = nullptr;

 protected:
  void clearHistory();
  // The heading tracker: len the input's length, v its direction.
  void trackDirection(float len, ePoint3 v);
  // The named message from this gadget to its actor.
  void sendEvent(const char* name);
  // The owner's world rotation (identity before it begins).
  eQuat ownerRotation() const;
  // The pushed stick's bits: 0x2 and its directions beyond the dead zone.
  uint32_t stickBits() const;
  // The events of this update's button edges whose bits are among gates:
  // the stick directions as face buttons with remap, stick up as cross too
  // with upIsCross.
  void sendButtonEvents(uint32_t gates, bool remap, bool upIsCross);

 private:
  // The steering message to the application, the interface's to its node.
  void passSteering(eMsg* message, const char* uiMessage);
};

// The state action that collects, at begin, the pad events a script's
// when-clauses listen to, and the states whose clauses name cross.
class ePadButtonFinder final : public StateAction {
 public:
  ePadButtonFinder(ePadGadget* gadget, TArray<State*>* crossStates) : _gadget(gadget), _crossStates(crossStates) {}
  void visit(State* state) override;
  void visitWhen(When* clause) override;
  void addName(const eString& name);

  State* _state = nullptr;
  ePadGadget* _gadget;
  uint32_t _mask = 0;
  int32_t _crossCount = 0;
  TArray<State*>* _crossStates;
};

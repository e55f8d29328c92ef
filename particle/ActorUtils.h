#pragma once
// Small script gadgets that switch parts of their actor: nodes on and off by
// name (eDisableGeo), the collision of its meshes (eCollisionCtrl), the
// visibility of its meshes with the actor's collision (eVisibilityCtrl),
// events when the animation passes two frames (eAnimNotyfier), and a log of
// an external scene's animation time (eAskXRefAboutFrame). None stores
// anything of its own: each record is the plain gadget record. Main thread.
//
// eDisableGeo ("disableNode"/"enableNode" by eString2 name, the node updated at
// once when enabled; "disableMe", "enableMe"; always -1), eCollisionCtrl (the
// meshes' no-collide 255, or 0 only where the set has a box tree),
// eVisibilityCtrl (on state entry "visibility.show" shows or hides the meshes
// only and sets the actor's no-collide 0 or 255; unpauses an emitter
// "KillParticle"), eAnimNotyfier ("notifyFrameA"/"B" when the step of the
// newest state's time modulo its track's length covers the frame, both ends
// included), eAskXRefAboutFrame (begin needs "misc.xref", "misc.mesh" and the
// manager's target of build path + mesh + ".ar"; a weak link to the target's
// root pivot; "inRange" writes its pitt and citt). The plain walks
// turnOffCollisionNodes, turnOnCollisionNodes, hideNodes, unhideNodes take a
// class.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"

class eNode;
class ePivot;
struct eTypeInfo;

// Walks of the subtree of root, acting on every node of the class (or one
// derived from it).
// No collision at all: no-collide flags 255.
void turnOffCollisionNodes(eNode* root, const eTypeInfo* type);
// No-collide flags 0, only on meshes whose set has a collision box tree:
// the others never collided and keep their flags.
void turnOnCollisionNodes(eNode* root, const eTypeInfo* type);
// Sets and clears the visible flag.
void unhideNodes(eNode* root, const eTypeInfo* type);
void hideNodes(eNode* root, const eTypeInfo* type);

// "disableNode" and "enableNode" (a node name as an eString2) and
// "disableMe", "enableMe". Every message goes on to the actor's other
// receivers, also after the gadget acted on it.
class eDisableGeo : public Gadget {
  E_DECLARE_CLASS(eDisableGeo);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The named node of the owner's subtree sends itself "enable" and is
  // brought up to date at once, in the tick it comes back; a missing one is
  // only logged.
  void enableNode(const eString& name);
  void disableNode(const eString& name);

 private:
  eNode* findOrLog(const eString& name);
};

// "disableCollision" and "enableCollision" for the owner's meshes; restart
// turns it on again.
class eCollisionCtrl : public Gadget {
  E_DECLARE_CLASS(eCollisionCtrl);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void restart() override;
};

// On entry into a state: "visibility.show" shows or hides the owner's
// meshes and turns its collision on or off; its "KillParticle" emitter is
// unpaused either way. Restart shows everything again.
class eVisibilityCtrl : public Gadget {
  E_DECLARE_CLASS(eVisibilityCtrl);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void applyProperties(State* state) override;
  void restart() override;
};

// "notifyFrameA" and "notifyFrameB" to the owner in an update whose step of
// the newest animation state's wrapped time passes "frameA" or "frameB"
// (both ends inclusive). A step across the track's end misses what lies
// between: the wrapped time goes down there.
class eAnimNotyfier : public Gadget {
  E_DECLARE_CLASS(eAnimNotyfier);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // A new watch from time 0.
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;

  int32_t _frameA = -1;
  int32_t _frameB = -1;
  // A track of no length leaves it not a number: silent until the next entry.
  float _lastTime = 0;
};

// Begins only on an actor whose script sets "misc.xref" and "misc.mesh" of
// a loaded external scene; "inRange" writes that scene's in-track times.
class eAskXRefAboutFrame : public Gadget {
  E_DECLARE_CLASS(eAskXRefAboutFrame);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Fatal without the flag, the mesh name or the loaded scene; writes the
  // scene's dump to the log stream.
  void begin(Actor* actor, State* state) override;
  // "inRange": always true, after a line with the previous and the current
  // in-track time of the scene's newest animation state.
  bool status(const eString& name, eObject* argument) override;

  // The external scene's root, whose player is asked; the manager owns it.
  eWeakLink<ePivot> _targetAnimate;
};

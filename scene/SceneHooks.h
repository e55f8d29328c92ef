#pragma once
// Operations of later subsystems that the scene graph calls. Each stays null
// until the subsystem that owns the classes installs it when it registers;
// while it is null no node of those classes can exist, so callers skip it.
//
// LateKind.h, MsgArgs.h (the argument boxes of object messages) and
// ArchiveMath.h (the archive forms of points and transforms) sit beside it.
// SceneHookTables.cpp lists every hook the scene declares with its owner
// (registerSceneHooks).
#include <cstdint>

class eNode;
class eMsg;
class State;
class StateAction;

struct eSceneHooks {
  // Script system (actors). Lets the actor's root script state accept the
  // visitor; false when the actor has no script.
  bool (*acceptActorScript)(eNode* actor, StateAction* visitor) = nullptr;
  // Sends the message to the gadget instances of the actor that the state's
  // gadget references name, then those of its inherited states.
  void (*sendToStateGadgets)(State* state, eNode* actor, eMsg* message) = nullptr;
  // Reloads the actor's script; may throw an eException.
  void (*reloadActorScript)(eNode* actor) = nullptr;

  // Geometry: re-applies the node's own material, which recomputes its pass bits.
  void (*reapplyMaterial)(eNode* geometry) = nullptr;

  // Audio: empties a sound emitter's list of sound-key controllers.
  void (*removeSoundKeys)(eNode* emitter) = nullptr;
  // Audio: a new ambient sound emitter.
  eNode* (*newAmbientSoundEmitter)() = nullptr;

  // Animation: drops the bone references of every skinned mesh in the subtree.
  void (*unrefPhysiqueBones)(eNode* subtree) = nullptr;
};

extern eSceneHooks theSceneHooks;

// Records every hook the scene graph declares, with its owner, for the seam
// check (core/lang/Hooks.h); registerSceneClasses calls it.
void registerSceneHooks();

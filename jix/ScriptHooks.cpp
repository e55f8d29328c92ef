// What the scene graph and the hazard check ask of actors and states, and
// the hooks the script system declares itself.
#include "jix/ScriptHooks.h"

#include "core/lang/Hooks.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/StateAction.h"
#include "jix/mbr.h"
#include "jix/mbrWalk.h"
#include "scene/LevelHooks.h"
#include "scene/LevelPrep.h"
#include "scene/SceneHooks.h"

namespace {

// Returns false for a node that is no actor or has no compiled script, so the caller knows no
// visit took place.
bool acceptActorScript(eNode* node, StateAction* visitor) {
  Actor* actor = eKindCast<Actor>(node);
  if (!actor || !actor->_script) return false;
  actor->_script->accept(visitor);
  return true;
}

// Walks the state and each state it extends, sending to every declared slot the actor fills. Empty
// slots are skipped, and a slot declared at two levels gets the message twice.
void sendToStateGadgets(State* state, eNode* node, eMsg* message) {
  Actor* actor = eKindCast<Actor>(node);
  if (!actor) return;
  for (State* s = state; s; s = s->_extends)
    for (const GadgetDecl& decl : s->_gadgets)
      if (Gadget* gadget = actor->gadgetAt(decl.slot)) actor->send(gadget, message);
}

bool hasCompiledScript(eNode* node) {
  const Actor* actor = eKindCast<Actor>(node);
  return actor && actor->_script;
}

void clearScriptName(eNode* node) {
  if (Actor* actor = eKindCast<Actor>(node)) actor->_scriptName = eString();
}

// An empty name stands for a node that is no actor.
eString scriptName(eNode* node) {
  const Actor* actor = eKindCast<Actor>(node);
  return actor ? actor->_scriptName : eString();
}

eString stateFullName(State* state) { return state->getFullName(); }

// Writes nothing for a non-actor or an actor without a compiled script.
void printScript(eNode* node, std::ostream& os) {
  Actor* actor = eKindCast<Actor>(node);
  if (actor && actor->_script) actor->_script->dump(actor, os, 0);
}

eRef<eRefCounter> loadActor(const char* name) { return Actor::load(name); }

// Loads only when no script is compiled yet, unlike reloadActorScript, which always loads again.
void loadScriptIfMissing(eNode* node) {
  Actor* actor = eKindCast<Actor>(node);
  if (actor && !actor->_script) actor->loadScript();
}

void reloadActorScript(eNode* node) {
  if (Actor* actor = eKindCast<Actor>(node)) actor->loadScript();
}

// The hooks the script system declares for later subsystems.
const eHookInfo kScriptHooks[] = {
    E_HOOK(theScriptCompiler, "Parser"),
    E_HOOK(theActorHooks.hasCollisionGadgets, "eActorCollision"),
};

}  // namespace

// Each assignment replaces the hook's previous function. The subsystems call these pointers, so
// the script system's answers apply only once this has run. registerHooks then announces the
// script system's own hooks.
void installScriptHooks() {
  theSceneHooks.acceptActorScript = acceptActorScript;
  theSceneHooks.sendToStateGadgets = sendToStateGadgets;
  theSceneHooks.reloadActorScript = reloadActorScript;
  theLevelHooks.loadActor = loadActor;
  theLevelHooks.loadScriptIfMissing = loadScriptIfMissing;
  theLevelHooks.clearScriptName = clearScriptName;
  theLevelPrepHooks.hasCompiledScript = hasCompiledScript;
  mbr::theScriptHooks.scriptName = scriptName;
  mbr::theScriptHooks.walkActor = mbr::walkActor;
  mbr::theScriptHooks.visitStatement = mbr::visitStatement;
  mbr::theScriptHooks.stateFullName = stateFullName;
  mbr::theScriptHooks.printScript = printScript;
  registerHooks(kScriptHooks);
}

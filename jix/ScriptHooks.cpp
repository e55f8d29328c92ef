// What the scene graph and the hazard check ask of actors and states, as far
// as the actors and states built so far can answer it.
#include "jix/ScriptHooks.h"

#include "jix/Actor.h"
#include "jix/StateAction.h"
#include "jix/mbr.h"
#include "scene/LevelHooks.h"
#include "scene/LevelPrep.h"
#include "scene/SceneHooks.h"

namespace {

bool acceptActorScript(eNode* node, StateAction* visitor) {
  Actor* actor = eKindCast<Actor>(node);
  if (!actor || !actor->_script) return false;
  actor->_script->accept(visitor);
  return true;
}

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

eString scriptName(eNode* node) {
  const Actor* actor = eKindCast<Actor>(node);
  return actor ? actor->_scriptName : eString();
}

eString stateFullName(State* state) { return state->getFullName(); }

}  // namespace

void installScriptHooks() {
  theSceneHooks.acceptActorScript = acceptActorScript;
  theSceneHooks.sendToStateGadgets = sendToStateGadgets;
  theLevelHooks.clearScriptName = clearScriptName;
  theLevelPrepHooks.hasCompiledScript = hasCompiledScript;
  mbr::theScriptHooks.scriptName = scriptName;
  mbr::theScriptHooks.stateFullName = stateFullName;
}

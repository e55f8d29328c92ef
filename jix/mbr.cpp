/*
 * Runs the update-order check. checkUpdateOrder traverses the scene with an Enumerator, and its
 * action hands each actor to the walkActor hook; the statement hook calls back into classify and
 * addWarning for node-reference sends. All knowledge of scripts comes through theScriptHooks,
 * which registerScriptHooks fills. classify compares the positions of sender and target among the
 * children of their lowest common ancestor, and notify raises an error after the traversal if any
 * warning was counted.
 */
#include "jix/mbr.h"

#include <iostream>

#include "core/error.h"
#include "core/lang/Hooks.h"
#include "core/lang/TypeInfo.h"
#include "scene/Group.h"
#include "scene/LateKind.h"

namespace mbr {

ScriptHooks theScriptHooks;

void registerScriptHooks() {
  // Each entry pairs a hook with a class name, and registerHooks receives the whole table.
  static const eHookInfo hooks[] = {
      E_HOOK(theScriptHooks.scriptName, "Actor"),         E_HOOK(theScriptHooks.walkActor, "VoidInstruction"),
      E_HOOK(theScriptHooks.visitStatement, "VoidInstruction"), E_HOOK(theScriptHooks.stateFullName, "State"),
      E_HOOK(theScriptHooks.printScript, "Actor"),
  };
  registerHooks(hooks);
}

bool isSelfOrAncestor(eNode* node, eNode* candidate) {
  for (eNode* n = node; n; n = n->_parent)
    if (n == candidate) return true;
  return false;
}

int32_t Enumerator::action(eNode* node) {
  // Non-actors are skipped, and so is everything while walkActor is unset.
  if (!kActorKind.test(node) || !theScriptHooks.walkActor) return TR_CONTINUE;
  _actor = node;
  const eString script = theScriptHooks.scriptName(node);
  // A script that has already produced a finding is not walked again, so many actors of one script
  // report it only once.
  if (_reportedScripts.indexOf(script) >= 0) return TR_CONTINUE;
  const int32_t before = _warnings;
  theScriptHooks.walkActor(this, node);
  // The script is marked as reported only when this walk added warnings.
  if (_warnings != before) _reportedScripts.append(script);
  return TR_CONTINUE;
}

int32_t Enumerator::visitVoid(VoidInstruction* statement) {
  return theScriptHooks.visitStatement ? theScriptHooks.visitStatement(this, statement) : 0;
}

int32_t Enumerator::classify(eNode* sender, eNode* target, const eString& message,
                             const eTypeInfo* argumentClass) {
  // Node messages that eNode answers itself leave no trace in update order.
  if (!argumentClass) {
    // These exemptions apply only to messages without an argument.
    for (const char* exempt : {"show", "hide", "disableForever"})
      if (message.equalsText(exempt)) return MBR_NONE;
  }
  // A send along one branch, to an ancestor or a descendant, is never classified.
  if (isSelfOrAncestor(sender, target) || isSelfOrAncestor(target, sender)) return MBR_NONE;
  // The lowest common ancestor g, with a and b its children holding sender and target.
  for (eNode* a = sender; a; a = a->_parent) {
    for (eNode* b = target; b; b = b->_parent) {
      // Ancestors a of the sender are tried from the bottom up against every ancestor b of the
      // target, and the first pair of siblings marks the lowest common ancestor.
      if (b->_parent != a->_parent) continue;
      eGroup* g = a->_parent;
      // Nodes of two different trees meet only at their roots: no group
      // orders them, and nothing else says which updates first either.
      if (!g) return MBR_PROBLEM;
      // Say group g has children [x, y], with the sender under y (index 1) and the target under x
      // (index 0). Since 0 < 1, the result is HAZARD; the opposite order gives PROBLEM.
      return g->indexOfChild(b) < g->indexOfChild(a) ? MBR_HAZARD : MBR_PROBLEM;
    }
  }
  return MBR_NONE;
}

void writeFinding(std::ostream& os, const eString& headline, const eString& stateName, eNode* actor,
                  const eString& scriptName) {
  static const char kRule[] = "-----------------------------------------------";
  os << kRule << std::endl;
  os << headline.c_str() << std::endl;
  os << "state:        " << stateName.c_str() << std::endl;
  os << "actor name:   " << actor->getPath().c_str() << std::endl;
  os << "actor script: " << scriptName.c_str() << std::endl;
  os << kRule << std::endl;
}

eString describeSend(const eString& referenceName, const eString& message, const eTypeInfo* argumentClass) {
  eString text = referenceName + "." + message + "(";
  // With an argument, a send reads like "door.set( eFloat )".
  if (argumentClass) text += eString(" ") + argumentClass->name + " ";
  return text + ")";
}

void Enumerator::report(std::ostream& os, const eString& referenceName, const eString& message,
                        const eTypeInfo* argumentClass, int32_t kind) {
  const eString headline = eString("WARNING: MBR: ") + (kind == MBR_HAZARD ? "HAZARD" : "PROBLEM") + ": " +
                           describeSend(referenceName, message, argumentClass);
  writeFinding(os, headline, theScriptHooks.stateFullName(_state), _actor, theScriptHooks.scriptName(_actor));
}

void Enumerator::addWarning(const eString& referenceName, const eString& message, const eTypeInfo* argumentClass,
                            int32_t kind) {
  // The block goes to both streams, and the script listing goes to standard error only.
  report(std::cout, referenceName, message, argumentClass, kind);
  report(std::cerr, referenceName, message, argumentClass, kind);
  theScriptHooks.printScript(_actor, std::cerr);
  ++_warnings;
}

void Enumerator::notify() {
  // A clean scene prints nothing.
  if (_warnings <= 0) return;
  std::cout << "mbr::Enumerator.notify(): " << _warnings << " warning(s)." << std::endl;
  errorAt("mbr", 125)("mbr: there are %i warning(s).", _warnings);
}

}  // namespace mbr

void checkUpdateOrder(eNode* root) {
  mbr::Enumerator check;
  // notify must come after the whole traversal, because only then is the warning count final.
  root->traverse(&check);
  check.notify();
}

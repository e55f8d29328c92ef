#pragma once
// The update-order hazard check. After a level load it looks at the code each
// actor runs as it starts (enter code of the initial states, and what their
// shifts leave and enter) and reports every message sent through a node
// reference whose outcome depends on the order in which the scene updates
// sender and target. Any report ends the program.
//
// mbr::Enumerator carries the fields, the node visit, classify (sender and
// target in two trees: a problem), the report block, addWarning and notify;
// mbr::isSelfOrAncestor; checkUpdateOrder; mbr::writeFinding and
// mbr::describeSend give the finding block that the verifier shares. The check
// belongs with the core library by subsystem, but it walks nodes and script
// code, so it lives here; the core includes no engine folder.
#include <cstdint>
#include <iosfwd>

#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/CodeAction.h"
#include "scene/TraverseAction.h"

class eNode;
struct eTypeInfo;
class State;
struct ShiftRequest;

namespace mbr {

enum eClassification : int32_t {
  MBR_NONE = 0,
  MBR_PROBLEM = 1,  // the target's branch is updated after the sender's
  MBR_HAZARD = 2,   // the target's branch is updated before the sender's
};

// True when candidate is node or one of its ancestors; false for a null node.
bool isSelfOrAncestor(eNode* node, eNode* candidate);

// The framed block of one finding of the script checks: the headline, then
// the state, the actor's path and its script, between dashed lines.
void writeFinding(std::ostream& os, const eString& headline, const eString& stateName, eNode* actor,
                  const eString& scriptName);
// A send as findings name it: "reference.message()", or with the argument's
// class "reference.message( eFloat )".
eString describeSend(const eString& referenceName, const eString& message, const eTypeInfo* argumentClass);

class Enumerator;

// What the check needs of script actors, states and statements. The script
// system installs these when it registers; while they are null no actor can
// exist, so the check finds nothing to walk.
struct ScriptHooks {
  // The actor's script name.
  eString (*scriptName)(eNode* actor) = nullptr;
  // Walks the start-up code of the actor's script, if it has one: depth 0,
  // the visited code emptied, then the top-down walk from the root state.
  void (*walkActor)(Enumerator* enumerator, eNode* actor) = nullptr;
  // The statement visit: node-reference sends are classified and reported,
  // shifts recorded in the pending list, delayed code skipped.
  int32_t (*visitStatement)(Enumerator* enumerator, VoidInstruction* statement) = nullptr;
  // The state's name through its enclosing states.
  eString (*stateFullName)(State* state) = nullptr;
  // Prints the actor's script with indent 0.
  void (*printScript)(eNode* actor, std::ostream& os) = nullptr;
};

extern ScriptHooks theScriptHooks;

// Records these hooks for the seam check; registerJixClasses calls it.
void registerScriptHooks();

class Enumerator : public eTraverseAction, public CodeAction {
 public:
  Enumerator() = default;
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;

  // Walks every actor whose script has not produced a report yet; answers 0
  // everywhere, so the whole scene is visited.
  int32_t action(eNode* node) override;
  int32_t visitVoid(VoidInstruction* statement) override;

  // argumentClass is null when the message has no argument.
  static int32_t classify(eNode* sender, eNode* target, const eString& message, const eTypeInfo* argumentClass);

  // The report block of one finding.
  void report(std::ostream& os, const eString& referenceName, const eString& message,
              const eTypeInfo* argumentClass, int32_t kind);
  // Records a finding: the block on standard output and standard error, the
  // actor's script on standard error, one more warning.
  void addWarning(const eString& referenceName, const eString& message, const eTypeInfo* argumentClass,
                  int32_t kind);
  // Ends the program when the check found anything.
  void notify();

  eNode* _actor = nullptr;  // not owned
  State* _state = nullptr;  // not owned
  int32_t _warnings = 0;
  TArray<eString> _reportedScripts;
  // Code trees already visited for the current actor, absent ones as null.
  TArray<VoidInstruction*> _visitedCode;
  TArray<ShiftRequest*>* _pendingShifts = nullptr;  // the walk step's own list
  int32_t _depth = 0;
};

}  // namespace mbr

// The update-order check over every actor of the scene; ends the program when
// it finds anything.
void checkUpdateOrder(eNode* root);

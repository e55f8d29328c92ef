/*
 * Runs, prints, visits, copies and archives the control instructions. Each accept first asks the
 * visitor about the instruction itself: 0 walks its parts, 1 skips them and reports 0 upward, and
 * 2 stops every walk above it. Copies clone each part through the cloner. Archive records go
 * through CodeRecord, which refuses missing required parts on load. The "&" chain keeps its terms
 * in one list, but it visits and archives as left-nested pairs. The owner update step is guarded
 * against runaway nesting by one count shared by all instances.
 */
#include "jix/ControlInstructions.h"

#include <ostream>

#include "core/lang/Cloner.h"
#include "jix/CodeAction.h"
#include "jix/CodeRecord.h"
#include "jix/ScriptError.h"
#include "jix/State.h"

// Each record names the parent class used for kind tests: if-else is registered as a kind of if,
// while owner is registered as a plain statement.
E_DEFINE_CLASS(BlockInstruction, "BlockInstruction", 0x0002200A, &VoidInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(IfInstruction, "IfInstruction", 0x00022004, &VoidInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(IfElseInstruction, "IfElseInstruction", 0x00022007, &IfInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(AndInstruction, "AndInstruction", 0x00022005, &BoolInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(NotInstruction, "NotInstruction", 0x00022006, &BoolInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(SuperInstruction, "SuperInstruction", 0x0002200C, &VoidInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(OwnerInstruction, "OwnerInstruction", 0x00022018, &VoidInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(OwnerUpdateInstruction, "OwnerUpdateInstruction", 0x00022019, &VoidInstruction::typeInfo, plain,
               noHandler)

namespace {

// The walk of a parent's parts after the visitor answered 0 for the parent:
// a part answering 2 stops everything, 1 skips the remaining parts.
int32_t acceptParts(CodeAction* visitor, BaseInstruction* const* parts, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    // A missing part is passed over, not visited.
    if (!parts[i]) continue;
    const int32_t answer = parts[i]->accept(visitor);
    if (answer == 2) return 2;
    // Answer 1 from a part ends only this parent's walk, so the parent reports 0 and its own
    // parent goes on.
    if (answer == 1) return 0;
  }
  return 0;
}

int32_t askVoid(VoidInstruction* self, CodeAction* visitor) { return visitor->visitVoid(self); }
int32_t askBool(BoolInstruction* self, CodeAction* visitor) { return visitor->visitBool(self); }

// The printed forms of the instructions, joined by the separator.
template <class List>
eString joinPrinted(const List& instructions, const char* separator, Actor* actor) {
  eString text;
  // Terms a, b and c with " & " give "a & b & c", and an empty list gives empty text.
  for (int32_t i = 0; i < instructions.count; ++i) {
    if (i > 0) text += separator;
    text += instructions[i]->print(actor);
  }
  return text;
}

}  // namespace

// Block

BlockInstruction::BlockInstruction(const BlockInstruction& source, eCloner& cloner) : VoidInstruction(source, cloner) {
  _statements.setCapacity(source._statements.count);
  for (VoidInstruction* statement : source._statements) _statements.append(cloner.cloneAs(statement));
}

ShiftRequest* BlockInstruction::execute(ExecContext& context) {
  // The first statement that asks for a shift ends the block, and the later statements do not run.
  for (VoidInstruction* statement : _statements)
    if (ShiftRequest* request = statement->execute(context)) return request;
  return nullptr;
}

eString BlockInstruction::print(Actor* actor) { return joinPrinted(_statements, "\n", actor); }

void BlockInstruction::dump(Actor* actor, std::ostream& os, int32_t indent) {
  for (VoidInstruction* statement : _statements) statement->dump(actor, os, indent + 4);
}

int32_t BlockInstruction::accept(CodeAction* visitor) {
  const int32_t answer = askVoid(this, visitor);
  // Answer 1 skips the statements but reports 0, so only 2 reaches the block's parent.
  if (answer != 0) return answer == 2 ? 2 : 0;
  for (VoidInstruction* statement : _statements) {
    const int32_t part = statement->accept(visitor);
    if (part == 2) return 2;
    if (part == 1) return 0;
  }
  return 0;
}

eObject* BlockInstruction::clone(eCloner& cloner) { return new BlockInstruction(*this, cloner); }

void BlockInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  int32_t n = _statements.count;
  ar.serialize(n);
  if (ar.isLoading()) {
    _statements.clear();
    // The archive checks the read count before capacity is reserved for it.
    ar.checkCount(n, 4);
    _statements.setCapacity(n);
    // Each slot starts as an empty reference that part then reads into; a null statement is
    // refused on load.
    for (int32_t i = 0; i < n; ++i) new (_statements.addSlot()) eRef<VoidInstruction>();
  }
  for (int32_t i = 0; i < n; ++i) record.part(_statements[i], "a statement");
}

// If and if-else

IfInstruction::IfInstruction(const IfInstruction& source, eCloner& cloner)
    : VoidInstruction(source, cloner),
      _condition(cloner.cloneAs(source._condition.get())),
      _body(cloner.cloneAs(source._body.get())) {}

ShiftRequest* IfInstruction::execute(ExecContext& context) {
  // A false condition runs nothing and asks for no shift.
  return _condition->evaluate(context) ? _body->execute(context) : nullptr;
}

eString IfInstruction::print(Actor* actor) {
  return "if ( " + _condition->print(actor) + " ) " + _body->print(actor);
}

int32_t IfInstruction::acceptBranch(CodeAction* visitor) {
  BaseInstruction* const parts[] = {_condition, _body};
  return acceptParts(visitor, parts, 2);
}

int32_t IfInstruction::accept(CodeAction* visitor) {
  const int32_t answer = askVoid(this, visitor);
  if (answer != 0) return answer == 2 ? 2 : 0;
  return acceptBranch(visitor);
}

eObject* IfInstruction::clone(eCloner& cloner) { return new IfInstruction(*this, cloner); }

void IfInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  record.part(_condition, "a condition");
  record.part(_body, "a body");
}

IfElseInstruction::IfElseInstruction(const IfElseInstruction& source, eCloner& cloner)
    : IfInstruction(source, cloner), _else(cloner.cloneAs(source._else.get())) {}

ShiftRequest* IfElseInstruction::execute(ExecContext& context) {
  return _condition->evaluate(context) ? _body->execute(context) : _else->execute(context);
}

eString IfElseInstruction::print(Actor* actor) {
  return "if ( " + _condition->print(actor) + " )  " + _body->print(actor) + "; else " + _else->print(actor);
}

int32_t IfElseInstruction::accept(CodeAction* visitor) {
  const int32_t answer = askVoid(this, visitor);
  if (answer != 0) return answer == 2 ? 2 : 0;
  // A condition answering 1 skips the body only: the else body follows.
  if (acceptBranch(visitor) == 2) return 2;
  // The else body is walked even when the condition or the body answered 1; only 2 stops it.
  return _else && _else->accept(visitor) == 2 ? 2 : 0;
}

eObject* IfElseInstruction::clone(eCloner& cloner) { return new IfElseInstruction(*this, cloner); }

void IfElseInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  IfInstruction::serialize(ar);
  record.part(_else, "an else body");
}

// And, not

AndInstruction::AndInstruction(BoolInstruction* left, BoolInstruction* right) : _terms(2) {
  _terms.append(left);
  _terms.append(right);
}

AndInstruction::AndInstruction(const AndInstruction& source, eCloner& cloner) : BoolInstruction(source, cloner) {
  _terms.setCapacity(source._terms.count);
  for (BoolInstruction* term : source._terms) _terms.append(cloner.cloneAs(term));
}

bool AndInstruction::evaluate(ExecContext& context) {
  // Stops at the first false term, so the terms after it are not evaluated.
  for (BoolInstruction* term : _terms)
    if (!term->evaluate(context)) return false;
  return true;
}

eString AndInstruction::print(Actor* actor) { return joinPrinted(_terms, " & ", actor); }

int32_t AndInstruction::accept(CodeAction* visitor) {
  // The pair k joins the chain up to term k - 1 (its left) with term k (its
  // right); the outermost pair comes first. A pair answered 1 and a term
  // answered 1 both end the walk of every pair inside.
  for (int32_t k = _terms.count - 1; k >= 1; --k) {
    // For terms a, b, c: the chain is asked, then c; the chain is asked again, then b; then a. A 1
    // from the chain or from c ends at 0 before b and a.
    const int32_t answer = askBool(this, visitor);
    if (answer != 0) return answer == 2 ? 2 : 0;
    const int32_t right = _terms[k]->accept(visitor);
    if (right == 2) return 2;
    if (right == 1) return 0;
  }
  // The first term is the innermost pair's left and comes last; an empty list adds nothing.
  return _terms.count > 0 && _terms[0]->accept(visitor) == 2 ? 2 : 0;
}

eObject* AndInstruction::clone(eCloner& cloner) { return new AndInstruction(*this, cloner); }

void AndInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  if (ar.isSaving()) {
    // For a, b, c, one inner pair record is opened, then a, b and c are written in order. On load,
    // b closes that inner record.
    ar.writeChainHeads(typeInfo, _terms.count - 2);
    for (eRef<BoolInstruction>& term : _terms) record.part(term);
    // Fewer than two terms: a pair with its parts missing, as written.
    for (int32_t i = _terms.count; i < 2; ++i) {
      eRef<BoolInstruction> none;
      record.part(none);
    }
    return;
  }
  _terms.clear();
  // Pairs nested in their left field become terms of this chain as they are
  // read, without a level of recursion each.
  eRef<BoolInstruction> first;
  // Returns how many nested pair records were opened and reads the innermost left operand into
  // first, bypassing part.
  const int32_t open = ar.readChainHeads(typeInfo, first);
  // first was not read through part, so it gets part's load checks here.
  record.check(first, "a left operand");
  _terms.append(first);
  for (int32_t i = 0; i <= open; ++i) {
    eRef<BoolInstruction> right;
    record.part(right, "a right operand");
    _terms.append(right);
    // Each right operand but the last closes one nested record; the last stays in this object's
    // own record.
    if (i < open) ar.endChainRecord();
  }
}

NotInstruction::NotInstruction(const NotInstruction& source, eCloner& cloner)
    : BoolInstruction(source, cloner), _operand(cloner.cloneAs(source._operand.get())) {}

bool NotInstruction::evaluate(ExecContext& context) { return !_operand->evaluate(context); }

eString NotInstruction::print(Actor* actor) { return "!" + _operand->print(actor); }

int32_t NotInstruction::accept(CodeAction* visitor) {
  const int32_t answer = askBool(this, visitor);
  if (answer != 0) return answer == 2 ? 2 : 0;
  BaseInstruction* const parts[] = {_operand};
  return acceptParts(visitor, parts, 1);
}

eObject* NotInstruction::clone(eCloner& cloner) { return new NotInstruction(*this, cloner); }

void NotInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  record.part(_operand, "an operand");
}

// Super, owner

SuperInstruction::SuperInstruction(const SuperInstruction& source, eCloner& cloner)
    : VoidInstruction(source, cloner), _code(cloner.cloneAs(source._code.get())) {}

// Any shift request from the inherited code is passed back unchanged.
ShiftRequest* SuperInstruction::execute(ExecContext& context) { return _code->execute(context); }

eString SuperInstruction::print(Actor* actor) { return "super\n {" + _code->print(actor) + " }\n"; }

eObject* SuperInstruction::clone(eCloner& cloner) { return new SuperInstruction(*this, cloner); }

void SuperInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  record.part(_code, "code");
}

eString OwnerInstruction::print(Actor* actor) { return "owner\n {" + _code->print(actor) + " }\n"; }

eObject* OwnerInstruction::clone(eCloner& cloner) { return new OwnerInstruction(*this, cloner); }

OwnerUpdateInstruction::OwnerUpdateInstruction(const OwnerUpdateInstruction& source, eCloner& cloner)
    : VoidInstruction(source, cloner), _state(cloner.cloneAs(source._state)) {}

ShiftRequest* OwnerUpdateInstruction::execute(ExecContext& context) {
  if (!_state) return nullptr;
  // Each step climbs at least one enclosing state, so a tree nests no deeper
  // than that: deeper, a loaded one names a state its code is not in.
  static int32_t s_nesting = 0;
  // s_nesting is static, so it counts owner steps active on the stack across all instances.
  // Reaching kMaxDepth is fatal.
  if (s_nesting >= State::kMaxDepth)
    scriptFatal("code", __LINE__, "%s: 'owner' goes round in circles.", _state->getFullName().c_str());
  for (State* s = _state->_owner; s; s = s->_owner) {
    if (!s->_update) continue;
    ++s_nesting;
    // Leave lowers the count on every way out of the call, including a throw from the update code.
    struct Leave {
      ~Leave() { --s_nesting; }
    } leave;
    // Only the nearest enclosing state with update code runs; the states without one are climbed
    // past.
    return s->_update->execute(context);
  }
  return nullptr;
}

eString OwnerUpdateInstruction::print(Actor*) { return eString("owner\n"); }

eObject* OwnerUpdateInstruction::clone(eCloner& cloner) { return new OwnerUpdateInstruction(*this, cloner); }

// Only the pointer is archived, with no parts record and no counted reference.
void OwnerUpdateInstruction::serialize(eArchive& ar) { ar.serializePointer(_state); }

/*
 * Defines the class records and live-instance counters of the instruction bases, and the checks
 * archives run while loading instruction trees.
 */
#include "jix/Instruction.h"

#include <ostream>

#include "jix/CodeAction.h"
#include "jix/CodeRecord.h"

// Abstract: archives cannot name them.
E_DEFINE_CLASS(VoidInstruction, "VoidInstruction", 0x00022001, &eRefCounter::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(BoolInstruction, "BoolInstruction", 0x00022002, &eRefCounter::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(EmptyVoidInstruction, "EmptyVoidInstruction", 0x00022017, &VoidInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(EmptyBoolInstruction, "EmptyBoolInstruction", 0x00022016, &BoolInstruction::typeInfo, plain, noHandler)

int32_t VoidInstruction::IC = 0;
// Both counters start at zero and change only in the constructors and destructors declared with
// the classes.
int32_t BoolInstruction::IC = 0;

void VoidInstruction::dump(Actor* actor, std::ostream& os, int32_t indent) {
  os << eString(' ', indent) << print(actor) << std::endl;
}

int32_t VoidInstruction::accept(CodeAction* visitor) { return visitor->visitVoid(this); }
int32_t BoolInstruction::accept(CodeAction* visitor) { return visitor->visitBool(this); }

eString EmptyVoidInstruction::print(Actor*) { return eString("<empty>"); }
eString EmptyBoolInstruction::print(Actor*) { return eString("<empty>"); }

CodeRecord::CodeRecord(eArchive& ar, const eObject* holder) : _ar(ar), _holder(holder) {}

void CodeRecord::check(eRefCounter* part, const char* what) {
  const char* file = _ar.displayName();
  const char* holder = _holder->getTypeInfo()->name;
  // A missing part is fatal only when what names it; a null what marks the part as optional.
  if (!part) {
    if (what) E_ARCHIVE_FATAL("archive %s: %s without %s.", file, holder, what);
    return;
  }
  // A part still being read while this holder is read would hold the holder in turn, a cycle that
  // is fatal.
  if (_ar.isBeingRead(part))
    E_ARCHIVE_FATAL("archive %s: %s holds %s, which holds it.", file, holder, part->getTypeInfo()->name);
}

void CodeRecord::slot(int32_t& slot) {
  _ar.serialize(slot);
  // -1 is the empty slot and passes; any smaller value is fatal only when loading, while saving
  // checks nothing.
  if (_ar.isLoading() && slot < -1)
    E_ARCHIVE_FATAL("archive %s: %s names slot %i.", _ar.displayName(), _holder->getTypeInfo()->name, slot);
}

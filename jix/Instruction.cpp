#include "jix/Instruction.h"

#include <ostream>

#include "jix/CodeAction.h"

// Abstract: archives cannot name it.
E_DEFINE_CLASS(VoidInstruction, "VoidInstruction", 0x00022001, &eRefCounter::typeInfo, abstract, noHandler)

int32_t VoidInstruction::IC = 0;

void VoidInstruction::dump(Actor* actor, std::ostream& os, int32_t indent) {
  os << eString(' ', indent) << print(actor) << std::endl;
}

int32_t VoidInstruction::accept(CodeAction* visitor) { return visitor->visitStatement(this); }

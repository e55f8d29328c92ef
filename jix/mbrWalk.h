#pragma once
// What the hazard check needs of script code (installed by the script system):
// the walk of an actor's start-up code and the statement visit (sends through
// node references classified, shifts followed, after skipped).
#include <cstdint>

class eNode;
class VoidInstruction;

namespace mbr {

class Enumerator;

void walkActor(Enumerator* e, eNode* actor);
// Sends through node references are classified and reported, shifts are
// recorded in the step's pending list, delayed code is skipped.
int32_t visitStatement(Enumerator* e, VoidInstruction* statement);

}  // namespace mbr

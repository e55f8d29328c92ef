/*
 * Checks the gadget and node slots that loaded code names against the actor's table sizes. check
 * starts a walk of one code tree as a CodeAction, and the visit methods test the slots of the
 * instructions, arguments and shift parameters they meet. Any slot outside the tables is fatal and
 * names the archive and state.
 */
#include "jix/CodeSlotCheck.h"

#include "core/io/Archive.h"
#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "jix/NodeRef.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"

void CodeSlotCheck::check(BaseInstruction* code, const char* state) {
  // A null tree or one already seen returns at once, so a tree shared by several states is checked
  // once, under the first state that reached it.
  if (!code || !_seen.insert(code).second) return;
  _state = state;
  code->accept(this);
}

void CodeSlotCheck::gadgetSlot(int32_t slot) {
  // With 4 gadget slots, -1 through 3 pass; -2 or 4 is fatal.
  if (slot < -1 || slot >= _gadgetSlots)
    E_ARCHIVE_FATAL("archive %s: code of state %s names gadget slot %i of %i.", _ar.displayName(), _state, slot,
                    _gadgetSlots);
}

void CodeSlotCheck::nodeSlot(int32_t slot) {
  if (slot < -1 || slot >= _nodeSlots)
    E_ARCHIVE_FATAL("archive %s: code of state %s names node slot %i of %i.", _ar.displayName(), _state, slot,
                    _nodeSlots);
}

void CodeSlotCheck::argument(eRefCounter* argument) {
  if (!argument) return;
  if (const GadgetRef* ref = eKindCast<GadgetRef>(argument)) gadgetSlot(ref->_slot);
  if (const NodeRef* ref = eKindCast<NodeRef>(argument)) nodeSlot(ref->_slot);
}

int32_t CodeSlotCheck::visitVoid(VoidInstruction* statement) {
  // Each cast is tested on its own, so a statement of several kinds gets every check that applies
  // to it.
  if (MsgInstruction* msg = eKindCast<MsgInstruction>(statement)) gadgetSlot(msg->_slot);
  if (BaseMsgInstruction* msg = eKindCast<BaseMsgInstruction>(statement)) argument(msg->_argument);
  if (NodeRefSendInstruction* send = eKindCast<NodeRefSendInstruction>(statement)) {
    nodeSlot(send->_reference->_slot);
    argument(send->_argument);
  }
  if (ShiftInstruction* shift = eKindCast<ShiftInstruction>(statement))
    for (const ShiftParam& param : shift->_request.params) {
      gadgetSlot(param.slot);
      argument(param.value);
    }
  // The walk does not enter super and owner code: look at it here.
  if (statement->isKindOf(&SuperInstruction::typeInfo) || statement->isKindOf(&OwnerInstruction::typeInfo))
    check(static_cast<SuperInstruction*>(statement)->_code, _state);
  // Always 0, so the walk goes on into every part.
  return 0;
}

int32_t CodeSlotCheck::visitBool(BoolInstruction* condition) {
  if (StatusInstruction* status = eKindCast<StatusInstruction>(condition)) gadgetSlot(status->_slot);
  if (BaseStatusInstruction* status = eKindCast<BaseStatusInstruction>(condition)) argument(status->_argument);
  return 0;
}

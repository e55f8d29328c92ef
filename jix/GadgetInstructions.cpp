/*
 * Implements the script instructions that query a gadget's status or send it a message. The slot
 * variants find the gadget in the running actor's table by slot; the static variants hold a gadget
 * reference that StaticPool serializes. Before use, an argument that is a NodeRef or GadgetRef is
 * replaced by the actor's node or gadget in that slot. resolveArgument, sendWithArgument and
 * printCall are shared by both families, and serializeCall writes the name and argument common to
 * their records.
 */
#include "jix/GadgetInstructions.h"

#include "core/lang/TypedMsg.h"
#include "jix/Actor.h"
#include "jix/CodeRecord.h"
#include "jix/NodeRef.h"
#include "jix/StaticPool.h"

E_DEFINE_CLASS(GadgetRef, "GadgetRef", 0x1321F152, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(BaseStatusInstruction, "BaseStatusInstruction", 0x00022208, &BoolInstruction::typeInfo, abstract,
               noHandler)
E_DEFINE_CLASS(StatusInstruction, "StatusInstruction", 0x00022008, &BaseStatusInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(StaticStatusInstruction, "StaticStatusInstruction", 0x00022308, &BaseStatusInstruction::typeInfo, plain,
               noHandler)
E_DEFINE_CLASS(BaseMsgInstruction, "BaseMsgInstruction", 0x0002220B, &VoidInstruction::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(MsgInstruction, "MsgInstruction", 0x0002200B, &BaseMsgInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(StaticMsgInstruction, "StaticMsgInstruction", 0x0002230B, &BaseMsgInstruction::typeInfo, plain,
               noHandler)

void GadgetRef::serialize(eArchive& ar) {
  ar.serialize(_slot);
  // Slot -1 passes the load check; any slot below it is fatal.
  if (ar.isLoading() && _slot < -1) E_ARCHIVE_FATAL("archive %s: GadgetRef names slot %i.", ar.displayName(), _slot);
}

// Hands out the argument itself unless it is a NodeRef or GadgetRef; a null argument succeeds with
// a null object, while a reference that finds no actor or an empty slot fails.
bool resolveArgument(eRefCounter* argument, Actor* actor, eRefCounter*& object) {
  object = argument;
  if (!argument) return true;
  if (argument->isKindOf(&NodeRef::typeInfo))
    object = actor ? actor->nodeAt(static_cast<NodeRef*>(argument)->_slot) : nullptr;
  else if (argument->isKindOf(&GadgetRef::typeInfo))
    object = actor ? actor->gadgetAt(static_cast<GadgetRef*>(argument)->_slot) : nullptr;
  return object != nullptr;
}

void sendWithArgument(Actor* sender, eObject* target, const eString& name, eRefCounter* argument) {
  // With no argument a plain eMsg is sent.
  if (!argument) {
    eMsg message(name);
    sender->send(target, &message);
    return;
  }
  eRefCounter* object = nullptr;
  // A reference that does not resolve means nothing is sent at all.
  if (!resolveArgument(argument, sender, object)) return;
  eRefMsg message(name, object);
  sender->send(target, &message);
}

eString printCall(Gadget* gadget, const eString& name, eRefCounter* argument) {
  // A gadget named "door" with the message "open" and a GadgetRef argument prints "door.open(
  // GadgetRef )".
  eString text = (gadget ? gadget->_name : eString("<null>")) + "." + name;
  text += argument ? eString::format("( %s )", argument->getTypeInfo()->name) : eString("()");
  return text;
}

namespace {

// The slot variants look into the actor's table with a bounds check: a slot
// outside it, or an empty entry, is an unlinked gadget.
Gadget* gadgetOf(Actor* actor, int32_t slot) { return actor ? actor->gadgetAt(slot) : nullptr; }

// The name and argument of a status or message record.
void serializeCall(eArchive& ar, BaseInstruction* instruction, eString& name, eRef<eRefCounter>& argument) {
  CodeRecord record(ar, instruction);
  ar.serializeString(name);
  record.part(argument);
}

}  // namespace

// Status

BaseStatusInstruction::BaseStatusInstruction(const BaseStatusInstruction& source, eCloner& cloner)
    : BoolInstruction(source, cloner), _name(source._name), _argument(source._argument) {}

bool BaseStatusInstruction::evaluate(ExecContext& context) {
  eRefCounter* object = nullptr;
  // An unresolved argument or a missing gadget makes the condition false without asking any
  // gadget.
  if (!resolveArgument(_argument, context.actor, object)) return false;
  Gadget* gadget = getGadget(context.actor);
  return gadget && gadget->status(_name, object);
}

eString BaseStatusInstruction::print(Actor* actor) { return printCall(getGadget(actor), _name, _argument); }

// The shared part of the record: the name, then the argument.
void BaseStatusInstruction::serialize(eArchive& ar) { serializeCall(ar, this, _name, _argument); }

Gadget* StatusInstruction::getGadget(Actor* actor) { return gadgetOf(actor, _slot); }

eObject* StatusInstruction::clone(eCloner& cloner) { return new StatusInstruction(*this, cloner); }

// The slot follows the shared record, and loading reads them in that order.
void StatusInstruction::serialize(eArchive& ar) {
  BaseStatusInstruction::serialize(ar);
  CodeRecord(ar, this).slot(_slot);
}

// The static variant writes the gadget reference before the shared record, the reverse of the slot
// variant's order.
void StaticStatusInstruction::serialize(eArchive& ar) {
  StaticPool::serializeRef(ar, _gadget);
  BaseStatusInstruction::serialize(ar);
}

// Message

BaseMsgInstruction::BaseMsgInstruction(const BaseMsgInstruction& source, eCloner& cloner)
    : VoidInstruction(source, cloner), _name(source._name), _argument(source._argument) {}

// Never asks for a shift: the result is always null.
ShiftRequest* BaseMsgInstruction::execute(ExecContext& context) {
  Actor* actor = context.actor;
  // When the gadget is missing, nothing is sent.
  if (Gadget* gadget = getGadget(actor)) sendWithArgument(actor, gadget, _name, _argument);
  return nullptr;
}

eString BaseMsgInstruction::print(Actor* actor) { return printCall(getGadget(actor), _name, _argument); }

void BaseMsgInstruction::serialize(eArchive& ar) { serializeCall(ar, this, _name, _argument); }

Gadget* MsgInstruction::getGadget(Actor* actor) { return gadgetOf(actor, _slot); }

eObject* MsgInstruction::clone(eCloner& cloner) { return new MsgInstruction(*this, cloner); }

// As for the status variant, the slot comes after the shared record.
void MsgInstruction::serialize(eArchive& ar) {
  BaseMsgInstruction::serialize(ar);
  CodeRecord(ar, this).slot(_slot);
}

void StaticMsgInstruction::serialize(eArchive& ar) {
  StaticPool::serializeRef(ar, _gadget);
  BaseMsgInstruction::serialize(ar);
}

#pragma once
// Status queries and messages to gadgets: to the running actor's instance in a
// slot (gadgetAt: outside the table or empty is unlinked, "<null>" in prints),
// or to a gadget of the static pool; messages are built on the stack. An
// argument goes with the call (GadgetRef, resolveArgument): a value shared as
// it is, or a reference to one of the actor's nodes or gadgets, looked up for
// each actor.
#include "jix/Instruction.h"

class Gadget;

// Names one of the running actor's gadget instances by its slot. Not
// clonable: whoever holds it shares it.
class GadgetRef : public eRefCounter {
  E_DECLARE_CLASS(GadgetRef);

 public:
  GadgetRef() = default;
  explicit GadgetRef(int32_t slot) : _slot(slot) {}

  void serialize(eArchive& ar) override;

  int32_t _slot = -1;
};

// The object an argument stands for with the actor: none for none, the
// actor's node or gadget for a node or gadget reference, else the argument
// itself. False when a reference names an empty (or missing) entry: the
// call is then not made.
bool resolveArgument(eRefCounter* argument, Actor* actor, eRefCounter*& object);
// Sends the message name from the actor to target, with the argument's
// object when there is an argument; nothing when its entry is missing. The
// message lives on the stack and shares the name: a send allocates nothing.
void sendWithArgument(Actor* sender, eObject* target, const eString& name, eRefCounter* argument);
// A status or message as script text: the gadget's name ("<null>" for
// none), ".", the name, then "( class )" of the argument or "()".
eString printCall(Gadget* gadget, const eString& name, eRefCounter* argument);

class BaseStatusInstruction : public BoolInstruction {
  E_DECLARE_CLASS(BaseStatusInstruction);

 public:
  BaseStatusInstruction() = default;
  BaseStatusInstruction(const eString& name, eRefCounter* argument) : _name(name), _argument(argument) {}
  BaseStatusInstruction(const BaseStatusInstruction& source, eCloner& cloner);

  // The gadget asked; null when the actor has none there.
  virtual Gadget* getGadget(Actor* actor) = 0;
  // The gadget's answer; false without asking when it or the argument's
  // entry is missing.
  bool evaluate(ExecContext& context) override;
  eString print(Actor* actor) override;
  void serialize(eArchive& ar) override;

  eString _name;
  eRef<eRefCounter> _argument;  // may be null
};

class StatusInstruction : public BaseStatusInstruction {
  E_DECLARE_CLASS(StatusInstruction);

 public:
  StatusInstruction() = default;
  StatusInstruction(int32_t slot, const eString& name, eRefCounter* argument)
      : BaseStatusInstruction(name, argument), _slot(slot) {}
  StatusInstruction(const StatusInstruction& source, eCloner& cloner)
      : BaseStatusInstruction(source, cloner), _slot(source._slot) {}

  // The actor's instance in the slot.
  Gadget* getGadget(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  int32_t _slot = -1;
};

// A status of a static gadget. Copies share it.
class StaticStatusInstruction : public BaseStatusInstruction {
  E_DECLARE_CLASS(StaticStatusInstruction);

 public:
  StaticStatusInstruction() = default;
  StaticStatusInstruction(Gadget* gadget, const eString& name, eRefCounter* argument)
      : BaseStatusInstruction(name, argument), _gadget(gadget) {}

  Gadget* getGadget(Actor*) override { return _gadget; }
  eObject* clone(eCloner&) override { return this; }
  // The gadget by its class first, then the base record.
  void serialize(eArchive& ar) override;

  Gadget* _gadget = nullptr;  // of the static pool; not counted
};

class BaseMsgInstruction : public VoidInstruction {
  E_DECLARE_CLASS(BaseMsgInstruction);

 public:
  BaseMsgInstruction() = default;
  BaseMsgInstruction(const eString& name, eRefCounter* argument) : _name(name), _argument(argument) {}
  BaseMsgInstruction(const BaseMsgInstruction& source, eCloner& cloner);

  virtual Gadget* getGadget(Actor* actor) = 0;
  // Sends the message from the actor to the gadget; nothing when it or the
  // argument's entry is missing.
  ShiftRequest* execute(ExecContext& context) override;
  eString print(Actor* actor) override;
  void serialize(eArchive& ar) override;

  eString _name;
  eRef<eRefCounter> _argument;  // may be null
};

class MsgInstruction : public BaseMsgInstruction {
  E_DECLARE_CLASS(MsgInstruction);

 public:
  MsgInstruction() = default;
  MsgInstruction(int32_t slot, const eString& name, eRefCounter* argument)
      : BaseMsgInstruction(name, argument), _slot(slot) {}
  MsgInstruction(const MsgInstruction& source, eCloner& cloner)
      : BaseMsgInstruction(source, cloner), _slot(source._slot) {}

  Gadget* getGadget(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  int32_t _slot = -1;
};

// A message to a static gadget. Copies share it.
class StaticMsgInstruction : public BaseMsgInstruction {
  E_DECLARE_CLASS(StaticMsgInstruction);

 public:
  StaticMsgInstruction() = default;
  StaticMsgInstruction(Gadget* gadget, const eString& name, eRefCounter* argument)
      : BaseMsgInstruction(name, argument), _gadget(gadget) {}

  Gadget* getGadget(Actor*) override { return _gadget; }
  eObject* clone(eCloner&) override { return this; }
  void serialize(eArchive& ar) override;

  Gadget* _gadget = nullptr;  // of the static pool; not counted
};

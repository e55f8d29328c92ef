#pragma once
// Statements that send a named message from the running actor to other nodes:
// to the actors of the current scene that a target test accepts (every one, a
// name prefix, a script, one exact name), or to the node one of the actor's
// node references resolved to. SendInstruction sends to the current scene's
// actor list by index, the count read again each step, the target held through
// its handler (the "not sended" warning), with SendInstanceInstruction,
// McastInstanceInstruction, McastClassInstruction, BcastInstruction;
// NodeRefSendInstruction sends to the actor's node at the reference's slot,
// with sendWithArgument of jix/GadgetInstructions, shared with the gadget
// messages ("-nrlog" writes each send). Copies share names, references and
// arguments.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Instruction.h"

class NodeRef;
class eNode;

// Sends to every actor of the scene's list that accepts() takes, in list
// order, the sender itself included; warns when none did.
class SendInstruction : public VoidInstruction {
  E_DECLARE_CLASS(SendInstruction);

 public:
  SendInstruction() = default;
  explicit SendInstruction(const eString& message) : _message(message) {}
  SendInstruction(const SendInstruction& source, eCloner& cloner)
      : VoidInstruction(source, cloner), _message(source._message) {}

  // The target test, for a node of the scene's actor list.
  virtual bool accepts(eNode* node) = 0;
  // Actors a handler adds to the list during the walk are reached too. One
  // message on the stack serves every target.
  ShiftRequest* execute(ExecContext& context) override;
  // The message name.
  void serialize(eArchive& ar) override;

  eString _message;
};

// The family's members that test their targets against a second text (not
// registered: its record is SendInstruction's).
class TargetSendInstruction : public SendInstruction {
 public:
  TargetSendInstruction() = default;
  TargetSendInstruction(const eString& target, const eString& message) : SendInstruction(message), _target(target) {}
  TargetSendInstruction(const TargetSendInstruction& source, eCloner& cloner)
      : SendInstruction(source, cloner), _target(source._target) {}

  // The message name, then the text.
  void serialize(eArchive& ar) override;

  eString _target;  // the instance name, name prefix or script name
};

// The actor with one exact name; only archives and copies make it.
class SendInstanceInstruction : public TargetSendInstruction {
  E_DECLARE_CLASS(SendInstanceInstruction);

 public:
  using TargetSendInstruction::TargetSendInstruction;

  bool accepts(eNode* node) override;
  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
};

// The actors whose names begin with the prefix (letter case counts).
class McastInstanceInstruction : public TargetSendInstruction {
  E_DECLARE_CLASS(McastInstanceInstruction);

 public:
  using TargetSendInstruction::TargetSendInstruction;

  bool accepts(eNode* node) override;
  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
};

// The actors whose script is, or extends, the named one.
class McastClassInstruction : public TargetSendInstruction {
  E_DECLARE_CLASS(McastClassInstruction);

 public:
  using TargetSendInstruction::TargetSendInstruction;

  bool accepts(eNode* node) override;
  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
};

// Every actor.
class BcastInstruction : public SendInstruction {
  E_DECLARE_CLASS(BcastInstruction);

 public:
  BcastInstruction() = default;
  explicit BcastInstruction(const eString& message) : SendInstruction(message) {}
  BcastInstruction(const BcastInstruction& source, eCloner& cloner) : SendInstruction(source, cloner) {}

  bool accepts(eNode*) override { return true; }
  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
};

// Sends to the node the actor's reference resolved to, with an optional
// argument. Nothing goes to an unlinked reference.
class NodeRefSendInstruction : public VoidInstruction {
  E_DECLARE_CLASS(NodeRefSendInstruction);

 public:
  // "-nrlog": each send through a reference is written out.
  static bool log;
  // "parseOption" takes "-nrlog".
  static int32_t dispatcher(eObject* object, eMsg* message);

  NodeRefSendInstruction() = default;
  NodeRefSendInstruction(NodeRef* reference, const eString& message, eRefCounter* argument)
      : _reference(reference), _message(message), _argument(argument) {}
  // Shares the reference and the argument: the reference is resolved per
  // actor, through its slot.
  NodeRefSendInstruction(const NodeRefSendInstruction& source, eCloner& cloner);

  ShiftRequest* execute(ExecContext& context) override;
  // What a send by actor would reach: the node of the reference's slot and
  // the class of the resolved argument (null without one). False when the
  // target or a referenced argument is missing: no send is made then.
  bool resolve(Actor* actor, eNode*& target, const eTypeInfo*& argumentClass) const;
  // "send reference.message" (the argument is not shown).
  eString print(Actor* actor) override;
  eObject* clone(eCloner& cloner) override;
  void serialize(eArchive& ar) override;

  eRef<NodeRef> _reference;  // never null once built or read
  eString _message;
  eRef<eRefCounter> _argument;  // may be null
};

/*
 * Runs the send statements. The scene-wide family walks the current scene's actor list, asks each
 * subclass's accepts() whether an actor is a target, and sends one message built from the name.
 * NodeRefSendInstruction looks up the actor's node at its reference's slot and sends through
 * sendWithArgument. Serialization writes the message name first, then the target text, or the
 * reference and argument. The static log flag is set by the "-nrlog" option.
 */
#include "jix/SendInstructions.h"

#include <iostream>

#include "core/io/Archive.h"
#include "core/lang/Msg.h"
#include "jix/Actor.h"
#include "jix/CodeRecord.h"
#include "jix/GadgetInstructions.h"
#include "jix/NodeRef.h"
#include "jix/OptionText.h"
#include "scene/Scene.h"

// SendInstruction is registered as abstract, so only its subclasses are made.
E_DEFINE_CLASS(SendInstruction, "SendInstruction", 0x00020011, &VoidInstruction::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(SendInstanceInstruction, "SendInstanceInstruction", 0x00020012, &SendInstruction::typeInfo, plain,
               noHandler)
E_DEFINE_CLASS(McastInstanceInstruction, "McastInstanceInstruction", 0x00020013, &SendInstruction::typeInfo, plain,
               noHandler)
E_DEFINE_CLASS(McastClassInstruction, "McastClassInstruction", 0x00020014, &SendInstruction::typeInfo, plain,
               noHandler)
E_DEFINE_CLASS(BcastInstruction, "BcastInstruction", 0x00020015, &SendInstruction::typeInfo, plain, noHandler)
E_DEFINE_CLASS(NodeRefSendInstruction, "NodeRefSendInstruction", 0x00020018, &VoidInstruction::typeInfo, plain,
               NodeRefSendInstruction::dispatcher)

// To the scene's actors

ShiftRequest* SendInstruction::execute(ExecContext& context) {
  Actor* sender = context.actor;
  eMsg message(_message);
  // Stays false with no current scene, an empty list or no accepting actor, which triggers the
  // warning below.
  bool sent = false;
  if (eScene* scene = eScene::getCurrent()) {
    // By index, the count read again each time: handlers may add actors.
    for (int32_t i = 0; i < scene->_actors.count; ++i) {
      // Held through its handler, which may take it out of the scene.
      const eRef<ePivot> target = scene->_actors[i];
      if (!accepts(target)) continue;
      sender->send(target, &message);
      sent = true;
    }
  }
  if (!sent) std::cout << "WARNING: message " << _message << " not sended to any actor." << std::endl;
  return nullptr;
}

void SendInstruction::serialize(eArchive& ar) { ar.serializeString(_message); }

// The message name comes before the target text, so loading must read them in that order.
void TargetSendInstruction::serialize(eArchive& ar) {
  SendInstruction::serialize(ar);
  ar.serializeString(_target);
}

bool SendInstanceInstruction::accepts(eNode* node) { return node->_name == _target; }

eString SendInstanceInstruction::print(Actor*) { return "send( " + _target + ", " + _message + " )"; }

eObject* SendInstanceInstruction::clone(eCloner& cloner) { return new SendInstanceInstruction(*this, cloner); }

bool McastInstanceInstruction::accepts(eNode* node) { return node->_name.startsWith(_target); }

eString McastInstanceInstruction::print(Actor*) { return "mcast( \"" + _target + "*\", " + _message + " )"; }

eObject* McastInstanceInstruction::clone(eCloner& cloner) { return new McastInstanceInstruction(*this, cloner); }

// Nodes that are no Actor are never targets.
bool McastClassInstruction::accepts(eNode* node) {
  const Actor* actor = eKindCast<Actor>(node);
  return actor && actor->isScript(_target.c_str());
}

eString McastClassInstruction::print(Actor*) { return "mcast( " + _target + ", " + _message + " )"; }

eObject* McastClassInstruction::clone(eCloner& cloner) { return new McastClassInstruction(*this, cloner); }

eString BcastInstruction::print(Actor*) { return "bcast( " + _message + " )"; }

eObject* BcastInstruction::clone(eCloner& cloner) { return new BcastInstruction(*this, cloner); }

// Through a node reference

bool NodeRefSendInstruction::log = false;

// Only "parseOption" is handled here. Any other option text, or none, answers -1 and leaves log
// unchanged.
int32_t NodeRefSendInstruction::dispatcher(eObject* object, eMsg* message) {
  if (message->is("parseOption")) {
    const eString* text = optionText(message);
    if (!text || !text->equalsText("-nrlog")) return -1;
    log = true;
    return 1;
  }
  return noHandler(object, message);
}

NodeRefSendInstruction::NodeRefSendInstruction(const NodeRefSendInstruction& source, eCloner& cloner)
    : VoidInstruction(source, cloner),
      _reference(source._reference),
      _message(source._message),
      _argument(source._argument) {}

// Returns null in every case, so a send never asks for a shift. A missing node is logged as
// broken, and sends to the sender itself are not logged.
ShiftRequest* NodeRefSendInstruction::execute(ExecContext& context) {
  Actor* sender = context.actor;
  eNode* target = sender->nodeAt(_reference->_slot);
  if (!target) {
    if (log) std::cout << "not sending message " << _message << " to BROKEN " << _reference->_name << "." << std::endl;
    return nullptr;
  }
  if (log && target != sender) std::cout << "sending message " << _message << " to " << target->getPath() << "." << std::endl;
  sendWithArgument(sender, target, _message, _argument);
  return nullptr;
}

// No actor or no node means false. argumentClass is written only on success, and is null when the
// argument resolves to nothing.
bool NodeRefSendInstruction::resolve(Actor* actor, eNode*& target, const eTypeInfo*& argumentClass) const {
  target = actor ? actor->nodeAt(_reference->_slot) : nullptr;
  eRefCounter* object = nullptr;
  if (!target || !resolveArgument(_argument, actor, object)) return false;
  argumentClass = object ? object->getTypeInfo() : nullptr;
  return true;
}

eString NodeRefSendInstruction::print(Actor*) { return "send " + _reference->_name + "." + _message; }

eObject* NodeRefSendInstruction::clone(eCloner& cloner) { return new NodeRefSendInstruction(*this, cloner); }

// The order reference, message, argument must be the same on loading and saving.
void NodeRefSendInstruction::serialize(eArchive& ar) {
  CodeRecord record(ar, this);
  record.part(_reference, "a node reference");
  ar.serializeString(_message);
  record.part(_argument);
}

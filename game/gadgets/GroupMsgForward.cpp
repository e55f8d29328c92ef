#include "game/gadgets/GroupMsgForward.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "scene/TraverseAction.h"

E_DEFINE_CLASS(eGroupMsgForward, "eGroupMsgForward", 0x3F1A9215, &Gadget::typeInfo, plain,
               eGroupMsgForward::dispatcher)

namespace {

// Appends every actor of the script, or of one extending it, and goes on.
class FindActorsByClass : public eTraverseAction {
 public:
  FindActorsByClass(std::vector<eWeakLink<Actor>>& list, const eString& script) : _list(list), _script(script) {}
  int32_t action(eNode* node) override {
    Actor* actor = eKindCast<Actor>(node);
    if (actor && actor->isScript(_script.c_str())) _list.emplace_back(actor);
    return TR_CONTINUE;
  }

 private:
  std::vector<eWeakLink<Actor>>& _list;
  const eString& _script;
};

}  // namespace

int32_t eGroupMsgForward::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("actorType", eField<&eGroupMsgForward::actorType>(), "prad");
    e->enumMessage("forward", &eString2::typeInfo);
    return noHandler(object, message);
  }
  eGroupMsgForward* forwarder = static_cast<eGroupMsgForward*>(object);
  if (forwarder && message->is("forward")) {
    const eRefMsg* carrier = eKindCast<eRefMsg>(message);
    const eString2* name = carrier ? eKindCast<eString2>(carrier->_arg.get()) : nullptr;
    if (!name) return noHandler(object, message);
    forwarder->forward(name->_value, message->_sender);
    return 1;
  }
  return noHandler(object, message);
}

void eGroupMsgForward::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _actors.clear();
  FindActorsByClass finder(_actors, actorType);
  actor->traverse(&finder);
}

void eGroupMsgForward::end(Actor* actor, State* state) {
  std::vector<eWeakLink<Actor>>().swap(_actors);
  Gadget::end(actor, state);
}

void eGroupMsgForward::forward(const eString& name, eObject* sender) {
  eObject* from = sender ? sender : this;
  // A receiver may end the owner (emptying the list), let the owner, this
  // gadget or the sender die, or end other actors: the gadget and the
  // sender are held, the list is read by index and dead entries are passed
  // over.
  eRef<eGroupMsgForward> self = this;
  eRef<eRefCounter> keepSender = eKindCast<eRefCounter>(from);
  for (size_t i = 0; i < _actors.size(); ++i) {
    Actor* actor = _actors[i];
    if (!actor) continue;
    eRef<eMsg> message = new eMsg(name);
    from->send(actor, message);
  }
}

/*
 * Actor is a pivot node driven by a script namespace. The dispatcher offers each message to the
 * script first, then handles sleep, awake, test and the "-noxrefs" option itself. begin loads the
 * script, sets a collision box from script values and starts the script; end stops it and clears
 * the active state path. Each update runs the script and adds its time to the profiling totals.
 * reset restarts the script unless the actor is frozen, then freezes persistent actors and those
 * left in a terminal state.
 */
#include "jix/Actor.h"

#include <cstring>
#include <iostream>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/EventSys.h"
#include "jix/OptionText.h"
#include "jix/ScriptTimes.h"
#include "jix/StateAction.h"
#include "platform/timer.h"
#include "scene/DebugKeys.h"
#include "scene/NodeVisitor.h"
#include "scene/actions.h"

E_DEFINE_CLASS(Actor, "Actor", 0x07EA0000, &ePivot::typeInfo, plain, Actor::dispatcher)

int32_t Actor::IC = 0;
bool Actor::noXRefs = false;
bool Actor::dumpSubtree = true;
bool Actor::dumpNamespace = false;
eActorHooks theActorHooks;

// IC counts live actors: each constructor increments it and the destructor decrements it.
Actor::Actor() { ++IC; }

// Attached only once it is an actor: attaching from the node's constructor
// would not enter it in the scene's actor list.
Actor::Actor(const eString& name, eGroup* parent) : ePivot(name, nullptr) {
  ++IC;
  if (parent) parent->attachChild(this, -1);
}

Actor::~Actor() {
  // The script is ended before queued delayed code is cancelled.
  Actor::end();
  // Delayed code queued for it must not run for a dead actor.
  eEventSys::cancelSender(this);
  --IC;
}

namespace {

// "XXX: /path/ [address].test()", with the node path or gadget name of the
// message's object between the parentheses.
void printTest(Actor* actor, eMsg* message) {
  std::cout << "XXX: /" << actor->getPath() << "/ [" << static_cast<const void*>(actor) << "]";
  const eRefMsg* ref = eKindCast<eRefMsg>(message);
  if (!ref) {
    std::cout << ".test()" << std::endl;
    return;
  }
  eString what;
  if (const eNode* node = eKindCast<eNode>(ref->_arg.get()))
    what = node->getPath();
  else if (const Gadget* gadget = eKindCast<Gadget>(ref->_arg.get()))
    what = gadget->_name;
  std::cout << ".test( " << what << " )" << std::endl;
}

}  // namespace

int32_t Actor::dispatcher(eObject* object, eMsg* message) {
  // The option is checked before the object is used, because other branches handle a null object.
  // Any other option returns -1, leaving it to other handlers.
  if (message->is("parseOption")) {
    const eString* text = optionText(message);
    if (!text || !text->equalsText("-noxrefs")) return -1;
    noXRefs = true;
    return 1;
  }
  Actor* actor = static_cast<Actor*>(object);
  // The script gets the first say, and any answer other than -1 is final. Debug key 'W' prints the
  // sender's type name and the message name first.
  if (actor && actor->_script) {
    if (isDebugKeyOn('W')) {
      const eObject* sender = message->_sender;
      std::cout << "[" << (sender ? sender->getTypeInfo()->name : "") << "]" << message->_name << std::endl;
    }
    ExecContext context{actor};
    const int32_t answer = actor->_script->route(message, context);
    if (answer != -1) return answer;
  }
  // Declares sleep, awake and three forms of test (no argument, a gadget, a node), then lets the
  // pivot add its own messages.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("sleep", nullptr);
    e->enumMessage("awake", nullptr);
    e->enumMessage("test", nullptr);
    e->enumMessage("test", &Gadget::typeInfo);
    e->enumMessage("test", &eNode::typeInfo);
    return ePivot::dispatcher(object, message);
  }
  if (actor) {
    // Asleep, the parent updates neither the actor nor anything below it.
    if (message->is("sleep")) return actor->_flags &= ~NF_UPDATED, 1;
    if (message->is("awake")) return actor->_flags |= NF_UPDATED, 1;
    if (message->is("test")) {
      printTest(actor, message);
      return 1;
    }
  }
  return ePivot::dispatcher(object, message);
}

Gadget* Actor::findGadget(const eTypeInfo* type) {
  struct Finder : StateAction {
    Actor* actor;
    const eTypeInfo* type;
    Gadget* found = nullptr;
    Finder(Actor* a, const eTypeInfo* t) : actor(a), type(t) {}
    // Each state in the visited state's extends chain is searched. A later match overwrites an
    // earlier one, so the last match found wins.
    void visit(State* state) override {
      for (State* s = state; s; s = s->_extends)
        for (const GadgetDecl& decl : s->_gadgets) {
          Gadget* g = actor->gadgetAt(decl.slot);
          if (g && g->isKindOf(type)) found = g;
        }
    }
  };
  if (!_script) return nullptr;
  Finder finder(this, type);
  _script->accept(&finder);
  return finder.found;
}

bool Actor::isInState(const char* path) const {
  // Index 0 of the active path is skipped. The path is matched name by name, separated by "::",
  // and it succeeds as soon as it ends exactly after a state name. With the active path [root,
  // Walk, Run], both "Walk" and "Walk::Run" are true. "WalkX" fails at the 'X', and "Wal" fails
  // because strncmp compares the terminator with 'k'.
  if (!_script || _activePath.count < 2) return false;
  const char* p = path;
  for (int32_t i = 1; i < _activePath.count; ++i) {
    const eString& name = _activePath.states[i]->_name;
    if (std::strncmp(p, name.c_str(), static_cast<size_t>(name.length())) != 0) return false;
    p += name.length();
    if (*p == 0) return true;
    if (p[0] != ':' || p[1] != ':') return false;
    p += 2;
  }
  return false;
}

bool Actor::isScript(const char* name) const {
  // Also true for any script up the _super chain.
  for (const Namespace* n = _script; n; n = n->_super)
    if (n->_name.equalsText(name)) return true;
  return false;
}

bool Actor::isInTerminalState() const {
  for (int32_t i = 0; i < _activePath.count; ++i)
    if (const State* s = _activePath.states[i]; s && s->_terminal) return true;
  return false;
}

void Actor::updateScript(eAnimate*) {
  if (!_script) return;
  // Times the script update; the seconds go into actorsTime and, for an actor profiled as the
  // hero, into heroScriptTime as well.
  const int64_t start = getTime();
  ExecContext context{this};
  _script->update(*player(), context);
  const float seconds = getElapsedSeconds(start);
  actorsTime += seconds;
  if (_profiledAsHero) heroScriptTime += seconds;
}

int32_t Actor::freezeAndHandle(eMsg* message) {
  freeze();
  return handleMessage(message);
}

// Only actors with collision are visited; the others return 0.
int32_t Actor::accept(eNodeVisitor* visitor) { return _collision ? visitor->visitActor(this) : 0; }

void Actor::makeScriptBox() {
  const float radius = _script->getFloat("misc.cylinder.radius", -1);
  const float height = _script->getFloat("misc.cylinder.height", -1);
  const float sphere = _script->getFloat("misc.sphere.radius", -1);
  const ePoint3 box(_script->getFloat("misc.box.x", -1), _script->getFloat("misc.box.y", -1),
                    _script->getFloat("misc.box.z", -1));
  ePoint3 half;
  // -1 marks a missing value. A cylinder wins over a sphere, and a sphere over a box. Radius 1 and
  // height 2 give half extents (2.5, 2.5, 4); a box of 4, 2, 6 gives (2, 1, 3). With none of them,
  // the box is left unchanged.
  if (radius > 0 && height > 0)
    half = ePoint3(2.5f * radius, 2.5f * radius, 2 * height);
  else if (sphere > 0)
    half = ePoint3(1.5f * sphere, 1.5f * sphere, 1.5f * sphere);
  else if (box.x > 0 && box.y > 0 && box.z > 0)
    half = box * 0.5f;
  else
    return;
  const ePoint3 p = _world.position;
  replaceALBox(eBox3{p - half, p + half});
}

void Actor::begin() {
  ePivot::begin();
  if (!_script) loadScript();
  // The script is loaded lazily. The begun flag prevents a second begin of the script.
  if (!_script || isBegun()) return;
  _flags |= NF_BEGUN;
  makeScriptBox();
  // The actor's box stands for everything below it but zones.
  if (_albox) removeALBoxes(this, true);
  _script->begin(this);
}

void Actor::end() {
  ePivot::end();
  if (_script && isBegun()) {
    _flags &= ~NF_BEGUN;
    _script->end(this);
  }
  // The active path is cleared even when the script never began.
  _activePath.count = 0;
}

void Actor::reset(eAnimate* ctx) {
  // A frozen scripted actor skips reset entirely and keeps its state across a restart.
  if (_script && isFrozen()) return;
  ePivot::reset(ctx);
  if (!_script) return;
  _script->restart(this);
  if (_script->_persistent || isInTerminalState()) freeze();
}

// Recurses through groups. Only frozen scripted actors ask their gadgets to keep their state.
void Actor::keepOverRestart(eNode* root) {
  Actor* actor = eKindCast<Actor>(root);
  if (actor && actor->_script && actor->isFrozen())
    for (const eRef<Gadget>& gadget : actor->_gadgets)
      if (gadget) gadget->keepOverRestart();
  if (eGroup* group = eKindCast<eGroup>(root))
    for (int32_t i = 0; i < group->childCount(); ++i) keepOverRestart(group->childAt(i));
}

uint8_t Actor::collectNoCollideFlags() {
  // With collision gadgets, the actor's own _noCollide is used, and 255 reads as 0.
  if (_collision && theActorHooks.hasCollisionGadgets && theActorHooks.hasCollisionGadgets(_collision))
    return _noCollide == 255 ? 0 : uint8_t(_noCollide);
  return ePivot::collectNoCollideFlags();
}

void Actor::onUpdate(eAnimate* ctx, float, float, const eSRP*, bool) { updateScript(ctx); }

void Actor::checkAnimationEnd() {
  if (!_script) {
    ePivot::checkAnimationEnd();
    return;
  }
  // A persistent script never freezes here; any other actor freezes once it reaches a terminal
  // state.
  if (_script->_persistent) return;
  if (!isFrozen() && isInTerminalState()) freeze();
}

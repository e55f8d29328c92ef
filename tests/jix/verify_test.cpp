#include "jix/verify.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <unistd.h>

#include "core/lang/Values.h"
#include "jix/ControlInstructions.h"
#include "jix/Float.h"
#include "jix/GadgetInstructions.h"
#include "jix/NodeRef.h"
#include "jix/SendInstructions.h"
#include "jix/When.h"
#include "scene/Proxy.h"
#include "script_fixtures.h"
#include "tests/support/stream_capture.h"

// Declares the message its instance names, with an eFloat argument: only
// instance reflection can see it.
class Listener : public Gadget {
  E_DECLARE_CLASS(Listener);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    Listener* self = static_cast<Listener*>(object);
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message); e && self) e->enumMessage(self->hears, &eFloat::typeInfo);
    return noHandler(object, message);
  }
  const char* hears = "";
};
E_DEFINE_CLASS(Listener, "Listener", 0x7E5C0001, &Gadget::typeInfo, plain, Listener::dispatcher)

namespace {

// An actor with a script of its own, whose root is named after the actor.
Actor* scripted(eGroup* parent, const char* name, const char* script) {
  Actor* actor = new Actor(eString(name), parent);
  actor->_script = new Namespace(eString(name));
  actor->_scriptName = eString(script);
  return actor;
}

// A reference of the actor resolved to target (null: left unlinked).
NodeRef* reference(Actor* actor, const char* name, eNode* target) {
  NodeRef* ref = new NodeRef(eString(name), nullptr, actor->_nodes.count);
  actor->_nodes.append(target);
  return ref;
}

// The statement "send ref.message" with the argument, appended to code.
void sendThrough(eRef<VoidInstruction>& code, NodeRef* ref, const char* message, eRefCounter* argument = nullptr) {
  if (!code) code = new BlockInstruction;
  static_cast<BlockInstruction*>(code.get())->append(new NodeRefSendInstruction(ref, eString(message), argument));
}

// level
//   door, lamp: senders
//   shelf: a group
//   hero: [Idle extends Base (gadget "ears" hears "wave"); when-clauses in Idle]
//   crate: a proxy holding mimic (when world.open); box: a proxy holding a plain node
struct Level {
  eRef<eGroup> root = new eGroup(eString("level"), nullptr);
  Actor* door = scripted(root, "door", "door");
  Actor* lamp = scripted(root, "lamp", "lamp");
  eGroup* shelf = new eGroup(eString("shelf"), root);
  Actor* hero = scripted(root, "hero", "hero");
  eProxy* crate = new eProxy;
  eProxy* box = new eProxy;
  eRef<State> base = new State(eString("Base"), nullptr);

  Level() {
    State* idle = child(hero->_script, "Idle");
    idle->_extends = base;
    Listener* ears = new Listener;
    ears->hears = "wave";
    declare(base, hero, 0, ears, "ears");
    idle->_whens.append(new WorldWhen(eString("doorOpened")));
    idle->_whens.append(new MeWhen(eString("poke")));
    idle->_whens.append(new ActorClassWhen(eString("door"), eString("knock")));
    idle->_whens.append(new ActorInstanceWhen(eString("lamp"), eString("blink")));
    idle->_whens.append(new GadgetClassWhen(&Listener::typeInfo, eString("tick")));
    root->attachChild(crate, -1);
    scripted(crate, "mimic", "mimic")->_script->_whens.append(new WorldWhen(eString("open")));
    root->attachChild(box, -1);
    new eNode(eString("plain"), box);
  }
};

TEST(Verifier, Acceptance) {
  Level l;
  const eTypeInfo* const none = nullptr;
  const eTypeInfo* const number = &eFloat::typeInfo;
  const eTypeInfo* const text = &eString2::typeInfo;
  const struct {
    Actor* sender;
    eNode* target;
    const char* message;
    const eTypeInfo* argument;
    bool accepted;
  } cases[] = {
      // The target class's declarations: eGroup's "detachIthChild" takes an
      // eFloat, "detachChild" an eNode (so an eGroup too), eNode's "show" nothing.
      {l.door, l.shelf, "detachIthChild", none, false},
      {l.door, l.shelf, "detachIthChild", number, true},
      {l.door, l.shelf, "detachIthChild", text, false},
      {l.door, l.shelf, "detachChild", &eGroup::typeInfo, true},
      {l.door, l.shelf, "show", none, true},
      {l.door, l.shelf, "show", number, false},
      {l.door, l.hero, "sleep", none, true},
      // The gadgets of the target's states and of the states they extend, as instances.
      {l.door, l.hero, "wave", number, true},
      {l.door, l.hero, "wave", none, false},
      // When-clauses, only for calls without argument.
      {l.door, l.hero, "doorOpened", none, true},
      {l.door, l.hero, "doorOpened", number, false},
      {l.door, l.hero, "poke", none, false},
      {l.hero, l.hero, "poke", none, true},
      {l.door, l.hero, "knock", none, true},
      {l.lamp, l.hero, "knock", none, false},
      {l.lamp, l.hero, "blink", none, true},
      {l.door, l.hero, "blink", none, false},
      {l.door, l.hero, "tick", none, false},
      {l.door, l.hero, "unknown", none, false},
      // A proxy takes what one of its children takes.
      {l.door, l.crate, "open", none, true},
      {l.door, l.box, "open", none, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(verifier::accepts(c.sender, c.target, eString(c.message), c.argument), c.accepted)
        << c.sender->_name.c_str() << " -> " << c.target->getPath().c_str() << "." << c.message << "("
        << (c.argument ? c.argument->name : "") << ")";
}

// door [Open: when world.bell() { send hero.add }]; hero [counter: Float].
struct FaultyDoor {
  eRef<eGroup> root = new eGroup(eString("level"), nullptr);
  Actor* door = scripted(root, "door", "scripts/door.def");
  Actor* hero = scripted(root, "hero", "hero");
  State* open = child(door->_script, "Open");
  eRef<When> bell = new WorldWhen(eString("bell"));

  FaultyDoor() {
    declare(hero->_script, hero, 0, new Float, "counter");
    open->_whens.append(bell);
  }
  // Sends "add" to the hero from the bell clause, with the argument.
  void sendAdd(eRefCounter* argument) { sendThrough(bell->_code, reference(door, "hero", hero), "add", argument); }
};

const char kBlock[] =
    "-----------------------------------------------\n"
    "WARNING: target not found for message hero.add()\n"
    "state:        door::Open\n"
    "actor name:   level::door\n"
    "actor script: scripts/door.def\n"
    "-----------------------------------------------\n";

TEST(Verifier, ARefusedSendIsReportedWithTheTargetScript) {
  FaultyDoor level;
  level.sendAdd(nullptr);
  verifier::Enumerator check;
  {
    StreamCapture out(std::cout), err(std::cerr);
    level.root->traverse(&check);
    EXPECT_EQ(out.text(), kBlock);
    // The block again, then the target's script.
    EXPECT_EQ(err.text().rfind(kBlock, 0), 0u) << err.text();
    EXPECT_EQ(err.text().find("state hero  /* no owner */\n", sizeof kBlock - 1), sizeof kBlock - 1) << err.text();
  }
  EXPECT_EQ(check._warnings, 1);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        std::cout.rdbuf(std::cerr.rdbuf());
        errno = 0;
        verifyScripts(level.root);
      },
      ::testing::ExitedWithCode(1),
      "\nverifier::Enumerator\\.notify\\(\\): 1 warning\\(s\\)\\.\n"
      "\nError\\[verify\\(167\\)\\]: verifier: there are 1 warning\\(s\\)\\.\n");
}

TEST(Verifier, AnAcceptedSendPassesBothChecks) {
  FaultyDoor level;
  level.sendAdd(new eFloat(2));
  StreamCapture out(std::cout);
  verifyScripts(level.root);
  EXPECT_EQ(out.text(), "");
}

// Sends that are never made are never reported: an unlinked target, or an
// argument that names an empty node or gadget entry.
TEST(Verifier, UnresolvedSendsAreNotChecked) {
  FaultyDoor level;
  sendThrough(level.bell->_code, reference(level.door, "gone", nullptr), "add");
  sendThrough(level.bell->_code, reference(level.door, "hero", level.hero), "add", reference(level.door, "nobody", nullptr));
  sendThrough(level.bell->_code, reference(level.door, "hero", level.hero), "add", new GadgetRef(3));
  StreamCapture out(std::cout), err(std::cerr);
  verifyScripts(level.root);
  EXPECT_EQ(out.text(), "");
}

// Each script reports once, from the first of its actors met; the code of
// every state is read: enter, update, leave and when-clauses.
TEST(Verifier, EachScriptReportsOnce) {
  eRef<eGroup> root = new eGroup(eString("level"), nullptr);
  eNode* wall = new eNode(eString("wall"), root);
  eRef<Namespace> shared = new Namespace(eString("guard"));
  State* watch = child(shared, "Watch");
  watch->_whens.append(new WorldWhen(eString("alarm")));
  for (const char* name : {"guard1", "guard2"}) {
    Actor* guard = scripted(root, name, "guard");
    guard->_script = shared;
    guard->_nodes.append(wall);
  }
  NodeRef* toWall = new NodeRef(eString("wall"), nullptr, 0);
  sendThrough(shared->_enter, toWall, "open");
  sendThrough(watch->_update, toWall, "close");
  sendThrough(watch->_leave, toWall, "lock");
  sendThrough(watch->_whens[0]->_code, toWall, "ring");
  sendThrough(watch->_whens[0]->_code, toWall, "show");  // eNode takes it
  Actor* other = scripted(root, "other", "other");
  sendThrough(other->_script->_enter, reference(other, "wall", wall), "open");

  verifier::Enumerator check;
  StreamCapture out(std::cout), err(std::cerr);
  root->traverse(&check);
  const std::string text = out.text();
  EXPECT_EQ(check._warnings, 5) << text;
  EXPECT_EQ(check._reportedScripts.count, 2);
  for (const char* message : {"wall.open()", "wall.close()", "wall.lock()", "wall.ring()"})
    EXPECT_NE(text.find(std::string("message ") + message + "\nstate:        guard"), std::string::npos) << message;
  EXPECT_EQ(text.find("actor name:   level::guard2"), std::string::npos) << text;
  EXPECT_NE(text.find("actor name:   level::other"), std::string::npos) << text;
}

}  // namespace

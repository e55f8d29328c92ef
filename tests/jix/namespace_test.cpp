/*
 * Tests how a compiled script, a Namespace tree of States, binds to Actors and drives them. The
 * Script fixture builds a "door" script with five gadget slots and one node-reference slot. Each
 * test creates actors bound to it, then calls begin, reset, end, cloning, dumping or restart
 * freezing, and checks the gadget instances, the active state path and the node links. The
 * Messages fixture binds a single Taker gadget to see which messages the actor still handles once
 * the script takes them or lets them pass. The last tests cover option parsing, message
 * enumeration and namespace cloning. The fixture declares every slot before actor() calls
 * bindScript.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "collision/Zone.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/NodeRef.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "script_fixtures.h"
#include "tests/support/stream_capture.h"

namespace {

// door: a, b (Probe, slots 0 and 1), c (Solo, slot 2); node "me" (slot 0, ".")
//   Open (default): extends Base
//     Fast (default): d (Probe, slot 3)
//   Shut
// Base: e (Probe, slot 4)
struct Script : ::testing::Test {
  // The script's root state; its name "door" begins every active path and prefixes state errors
  // such as "door::Shut".
  eRef<Namespace> script = new Namespace(eString("door"));
  // A state outside the script tree that Open extends; its gadget e (slot 4) begins before Fast's
  // d, giving the order "a b e d".
  eRef<State> base = new State(eString("Base"), nullptr);
  // Parent group of the fixture actors; keepOverRestart later walks it as its root.
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  State *open, *fast, *shut;

  Script() {
    open = child(script, "Open");
    fast = child(open, "Fast");
    shut = child(script, "Shut");
    // Both flags are needed for reset to pick door/Open/Fast; without Fast's flag the path would
    // stop at Open.
    open->_default = fast->_default = true;
    open->_extends = base;
    declareClass(script, 0, &Probe::typeInfo, "a");
    declareClass(script, 1, &Probe::typeInfo, "b");
    declareClass(script, 2, &Solo::typeInfo, "c");
    declareClass(fast, 3, &Probe::typeInfo, "d");
    declareClass(base, 4, &Probe::typeInfo, "e");
    // The table size must cover the highest declared slot, 4; the abstract-class test moves a
    // gadget to slot 5 to hit the range check.
    script->_gadgetSlots = 5;
    script->_nodeRefSlots = 1;
    // Mask "." names the actor itself, so node slot 0 ("me") links to the actor at begin.
    script->_masks.append(eString("."));
    script->_nodeRefs.append(new NodeRef(eString("me"), &Actor::typeInfo, 0));
    // begun is static and would otherwise carry text over from earlier tests.
    Probe::begun.clear();
  }

  // Creates the actor under level and binds the script, so its gadgets exist but none has begun.
  Actor* actor(const char* name) {
    Actor* a = new Actor(eString(name), level);
    a->bindScript(script);
    return a;
  }
  // Only valid for Probe slots 0, 1, 3 and 4; slot 2 holds a Solo.
  static Probe* probe(Actor* a, int32_t slot) { return static_cast<Probe*>(a->gadgetAt(slot)); }
  // Joins the active state names with "/": the three states door, Open and Fast give
  // "door/Open/Fast", and an empty path gives "".
  static std::string path(Actor* a) {
    std::string text;
    for (int32_t i = 0; i < a->_activePath.count; ++i)
      text += std::string(i ? "/" : "") + a->_activePath.states[i]->_name.c_str();
    return text;
  }
};

TEST_F(Script, BindingMakesOneInstancePerSlotAndSharesTheSharingClass) {
  Actor* first = actor("first");
  Actor* second = actor("second");
  // Binding fills every slot 0..4, including d in Fast and e inherited from Base, before any of
  // those states is active.
  ASSERT_EQ(first->_gadgets.count, 5);
  ASSERT_EQ(first->_nodes.count, 1);
  EXPECT_EQ(first->_nodes[0], nullptr);
  const char* const names[] = {"a", "b", "c", "d", "e"};
  for (int32_t slot = 0; slot < 5; ++slot) {
    Gadget* g = first->gadgetAt(slot);
    ASSERT_NE(g, nullptr) << slot;
    EXPECT_STREQ(g->_name.c_str(), names[slot]);
    EXPECT_EQ(g->_owner, nullptr) << "nothing begins at binding";
    if (slot == 2)
      EXPECT_EQ(g, second->gadgetAt(slot)) << "one shared instance";
    else
      EXPECT_NE(g, second->gadgetAt(slot)) << slot;
  }
  // The Solo instance lives in the script's class entry, while per-actor classes leave that entry
  // null.
  EXPECT_EQ(script->_gadgets[2].shared.get(), first->gadgetAt(2));
  EXPECT_EQ(script->_gadgets[0].shared.get(), nullptr);

  // The same script again keeps the instances; another drops them.
  Gadget* kept = first->gadgetAt(0);
  first->bindScript(script);
  EXPECT_EQ(first->gadgetAt(0), kept);
  const int32_t live = Gadget::IC;
  // Of the five slots, only the four per-actor instances are released; the Solo in slot 2 stays
  // held by script->_gadgets[2].shared, hence live - 4.
  first->bindScript(nullptr);
  EXPECT_EQ(first->_gadgets.count, 0);
  EXPECT_EQ(Gadget::IC, live - 4) << "the shared instance stays with the script";
}

TEST_F(Script, AnAbstractClassOrASlotOutsideTheTableIsFatal) {
  // An abstract class declared in Shut is only reached when the next actor binds, and that binding
  // is fatal.
  declareClass(shut, 4, &Abstract::typeInfo, "x");
  EXPECT_DEATH(actor("a"), "Class Abstract cannot be instantiated\\.");
  // Makes the class valid so that the second death comes from the range check: with a table of 5,
  // only slots 0..4 fit.
  shut->_gadgets[0].type = &Probe::typeInfo;
  shut->_gadgets[0].slot = 5;
  EXPECT_DEATH(actor("a"), "door::Shut: gadget x in slot 5 outside the table of 5\\.");
}

TEST_F(Script, BeginsOnceInTreeOrderEndsAndRestartsIntoTheDefaultStates) {
  Actor* a = actor("a");
  // Order: the script-level a and b, then Base's e before Fast's d; c is a Solo, not a Probe, so
  // it adds nothing to Probe::begun.
  a->begin();
  EXPECT_EQ(Probe::begun, "a b e d ") << "tree order, each state's inherited gadgets first";
  EXPECT_TRUE(a->isBegun());
  EXPECT_EQ(a->_nodes[0], a) << "\"me\" is the actor";
  EXPECT_EQ(probe(a, 3)->_owner, a);
  a->begin();
  EXPECT_EQ(probe(a, 0)->begins, 1) << "a second begin does nothing";

  // A reset with no argument restarts into the default states, and the inherited e (slot 4) counts
  // one restart.
  a->reset(nullptr);
  EXPECT_EQ(path(a), "door/Open/Fast");
  EXPECT_EQ(probe(a, 4)->restarts, 1);
  EXPECT_TRUE(a->isInState("Open::Fast"));

  // end clears the begun flag, the active path, the node links and the gadget owners, and calls
  // each gadget's end.
  a->end();
  EXPECT_FALSE(a->isBegun());
  EXPECT_EQ(a->_activePath.count, 0);
  EXPECT_EQ(a->_nodes[0], nullptr);
  EXPECT_EQ(probe(a, 3)->_owner, nullptr);
  EXPECT_EQ(probe(a, 3)->ends, 1);

  // A reset after end rebuilds the path without beginning again, so node slot 0 stays null until
  // the next begin, which raises a's begin count to 2.
  a->reset(nullptr);
  EXPECT_EQ(path(a), "door/Open/Fast") << "restart after end rebuilds the path";
  EXPECT_EQ(a->_nodes[0], nullptr) << "node references wait for the next begin";
  a->begin();
  EXPECT_EQ(a->_nodes[0], a);
  EXPECT_EQ(probe(a, 0)->begins, 2);
}

TEST_F(Script, ACopyIsNotBegunSharesTheScriptAndLinksItsNodesAgain) {
  Actor* a = actor("a");
  a->begin();
  a->reset(nullptr);
  eCloner cloner(1);
  eRef<Actor> copy = cloner.cloneAs(a);
  EXPECT_FALSE(copy->isBegun());
  EXPECT_EQ(copy->_script, a->_script);
  EXPECT_STREQ(copy->_scriptName.c_str(), a->_scriptName.c_str());
  ASSERT_EQ(copy->_gadgets.count, 5);
  for (int32_t slot = 0; slot < 5; ++slot) {
    EXPECT_EQ(copy->gadgetAt(slot)->getTypeInfo(), a->gadgetAt(slot)->getTypeInfo());
    // Only slot 2 is the same object in the copy: the shared Solo is reused, while per-actor slots
    // get fresh instances of the same class.
    EXPECT_EQ(copy->gadgetAt(slot) == a->gadgetAt(slot), slot == 2) << slot;
  }
  ASSERT_EQ(copy->_nodes.count, 1);
  // The copy starts unbegun with an empty path and a null node, and on its own begin "me" links to
  // the copy, not to the source.
  EXPECT_EQ(copy->_nodes[0], nullptr);
  EXPECT_EQ(copy->_activePath.count, 0);
  copy->begin();
  EXPECT_EQ(copy->_nodes[0], copy.get());
}

TEST_F(Script, DumpFollowsItsSwitches) {
  // The dump switches are static, so they are saved here and restored before the assertions; a
  // failed expectation cannot leave them changed for later tests.
  const bool subtree = Actor::dumpSubtree, tree = Actor::dumpNamespace;
  Actor::dumpSubtree = false;
  Actor* a = actor("a");
  a->_scriptName = eString("door.def");
  a->reset(nullptr);
  eRef<Actor> empty = new Actor(eString("e"), nullptr);
  std::ostringstream os, withTree, emptyText;
  std::string out;
  {
    StreamCapture capture(std::cout);
    Actor::dumpNamespace = false;
    // An indent of 1 adds one leading space to the header, as the first expected line shows,
    // compared with indent 0 below.
    a->dump(os, 1);
    Actor::dumpNamespace = true;
    a->dump(withTree, 0);
    empty->dump(emptyText, 0);
    out = capture.text();
  }
  Actor::dumpSubtree = subtree;
  Actor::dumpNamespace = tree;
  EXPECT_EQ(os.str(),
            " & Actor[Actor]: a, script: door.def\n"
            "   ---- dump subtree is disabled ----  \n"
            "   ---- dump namespace is disabled ----  \n"
            "TODO: dump active path\n");
  const std::string text = withTree.str();
  EXPECT_EQ(text.rfind("& Actor[Actor]: a, script: door.def\n"
                       "   ---- dump subtree is disabled ----  \n"
                       "  activePath( 3 item(s) ): door::Open::Fast\n"
                       "  state door  /* no owner */\n",
                       0),
            0u)
      << text;
  // Open is listed four spaces in under state door, marked default, with door as its owner state.
  EXPECT_NE(text.find("    default state Open  /* owner state: door */\n"), std::string::npos) << text;
  // An actor with no script prints an empty script name and a single placeholder line where the
  // state tree would be.
  EXPECT_EQ(emptyText.str(),
            "& Actor[Actor]: e, script: \n"
            "   ---- dump subtree is disabled ----  \n"
            "          empty actor, no namespace, no states.\n"
            "TODO: dump active path\n");
  EXPECT_EQ(out, "TODO: dump active path\nTODO: dump active path\nTODO: dump active path\n");
}

TEST_F(Script, PersistentOrTerminalActorsFreezeAtTheirFirstRestart) {
  // The same scenario runs twice: once with the script-wide persistent flag, once with Fast marked
  // terminal; both flags are set in every pass so the first pass cannot leak into the second.
  for (bool persistent : {true, false}) {
    SCOPED_TRACE(persistent ? "persistent" : "terminal");
    script->_persistent = persistent;
    fast->_terminal = !persistent;
    Actor* a = actor("a");
    a->begin();
    // The first reset after begin freezes the actor instead of restarting it again.
    a->reset(nullptr);
    EXPECT_TRUE(a->isFrozen());
    a->_local.position = ePoint3(5, 6, 7);
    a->_world.position = ePoint3(5, 6, 7);
    // Moves the actor and its path by hand; the following reset must leave both alone and must not
    // restart the gadgets, so restarts stays 1.
    setPath(a, {script, shut});
    a->reset(nullptr);
    EXPECT_EQ(path(a), "door/Shut") << "the path stays";
    EXPECT_EQ(a->_local.position, ePoint3(5, 6, 7)) << "and so does the transform";
    EXPECT_EQ(probe(a, 0)->restarts, 1);
    // Checking for the end of an animation does not thaw a frozen actor.
    a->checkAnimationEnd();
    EXPECT_TRUE(a->isFrozen());
  }
}

// After the scene's restart, each gadget of each frozen scripted actor below
// the root, however deep, hears once that its actor kept its state; an actor
// that restarted, or one the restart has not frozen yet, does not.
TEST_F(Script, OnlyTheGadgetsOfFrozenActorsHearThatTheirActorKeptItsState) {
  // Every scripted actor here is persistent, so begin followed by reset freezes kept and nested;
  // fresh is only begun, so it is not frozen.
  script->_persistent = true;
  Actor* kept = actor("kept");
  eGroup* deep = new eGroup(eString("deep"), level);
  // nested sits under an extra group to show that the walk from level reaches actors at any depth.
  Actor* nested = new Actor(eString("nested"), deep);
  nested->bindScript(script);
  for (Actor* a : {kept, nested}) {
    a->begin();
    a->reset(nullptr);
  }
  Actor* fresh = actor("fresh");
  fresh->begin();
  eRef<Actor> plain = new Actor(eString("plain"), level);
  // A frozen actor with no script is also in the walk; it has no gadgets to tell.
  plain->freeze();
  Actor::keepOverRestart(level);
  for (Actor* a : {kept, nested, fresh}) {
    SCOPED_TRACE(a->getName().c_str());
    // Slot 2 is skipped because its Solo is not a Probe.
    for (int32_t slot : {0, 1, 3, 4}) EXPECT_EQ(probe(a, slot)->keeps, a == fresh ? 0 : 1) << slot;
  }
}

TEST_F(Script, AnActorWithoutScriptRestartsAsAPivot) {
  eRef<Actor> plain = new Actor(eString("plain"), nullptr);
  // begin on an actor with no script thaws it but has nothing to begin, so isBegun stays false.
  plain->freeze();
  plain->begin();
  EXPECT_FALSE(plain->isFrozen()) << "begin thaws";
  EXPECT_FALSE(plain->isBegun()) << "nothing to begin";
  plain->_local.position = ePoint3(1, 0, 0);
  // Reset moves the position back to the origin and leaves the state path empty.
  plain->reset(nullptr);
  EXPECT_EQ(plain->_local.position, ePoint3(0, 0, 0));
  EXPECT_EQ(plain->_activePath.count, 0);
}

// Each script box case, at the world origin: the half extents it gives, or
// none (the box the actor had is kept).
TEST_F(Script, BeginMakesTheBoxTheMiscSectionAsksFor) {
  // Box lengths are full sizes halved into extents (2, 4, 6 gives 1, 2, 3); a zero length or an
  // empty misc section makes no box, so the old one stays.
  struct Case {
    std::vector<std::pair<const char*, const char*>> lines;
    bool makes;
    ePoint3 half;
  } cases[] = {
      {{{"cylinder.radius", "10"}, {"cylinder.height", "20"}, {"sphere.radius", "4"}}, true, ePoint3(25, 25, 40)},
      {{{"cylinder.radius", "10"}, {"sphere.radius", "4"}}, true, ePoint3(6, 6, 6)},
      {{{"box.x", "2"}, {"box.y", "4"}, {"box.z", "6"}}, true, ePoint3(1, 2, 3)},
      {{{"box.x", "2"}, {"box.y", "4"}, {"box.z", "0"}}, false, {}},
      {{}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.size());
    eRef<Namespace> s = new Namespace(eString("box"));
    for (const auto& [key, text] : c.lines) prop(s, "misc", key, text);
    eRef<Actor> a = new Actor(eString("a"), nullptr);
    // A child with its own box, which begin must remove because the actor's box covers the
    // subtree.
    eNode* below = new eNode(eString("below"), a);
    new eALBox(below, eBox3{ePoint3(0, 0, 0), ePoint3(1, 1, 1)});
    // Held here so that a replacing box can never be handed the old one's address.
    eRef<eALBox> before = new eALBox(a, eBox3{ePoint3(-1, -1, -1), ePoint3(1, 1, 1)});
    a->bindScript(s);
    a->begin();
    ASSERT_NE(a->_albox.get(), nullptr);
    // A new box replaces before exactly when the case makes one; otherwise before is still
    // attached.
    EXPECT_EQ(a->_albox.get() == before.get(), !c.makes);
    if (c.makes) {
      EXPECT_EQ(a->_albox->getMin(), -c.half);
      EXPECT_EQ(a->_albox->getMax(), c.half);
    }
    EXPECT_EQ(below->_albox.get(), nullptr) << "the actor's box stands for its subtree";
  }
}

TEST_F(Script, ZonesBelowKeepTheirBoxes) {
  eRef<Namespace> s = new Namespace(eString("box"));
  prop(s, "misc", "sphere.radius", "1");
  eRef<Actor> a = new Actor(eString("a"), nullptr);
  // A zone is attached with index -1 next to a plain child, to show that begin removes the plain
  // child's box but keeps the zone's sensor box.
  eBoxZone* zone = new eBoxZone;
  a->attachChild(zone, -1);
  eALBox* sensor = zone->getALBox();
  eNode* plain = new eNode(eString("plain"), a);
  new eALBox(plain, eBox3{ePoint3(0, 0, 0), ePoint3(1, 1, 1)});
  a->bindScript(s);
  a->begin();
  EXPECT_EQ(zone->getALBox(), sensor);
  EXPECT_EQ(plain->getALBox(), nullptr);
}

// A gadget that takes every message while `takes` is set.
class Taker : public Gadget {
  E_DECLARE_CLASS(Taker);

 public:
  // Returns 1 (taken) while takes is set; otherwise the call falls through to noHandler and the
  // actor handles the message itself.
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (object && static_cast<Taker*>(object)->takes) return 1;
    return noHandler(object, message);
  }
  bool takes = false;
};

}  // namespace

// Registers Taker's type with Taker::dispatcher, so messages routed to this gadget reach that
// function.
E_DEFINE_CLASS(Taker, "Taker", 0x7E5A0020, &Gadget::typeInfo, plain, Taker::dispatcher)

namespace {

// door: t (Taker, slot 0)
struct Messages : ::testing::Test {
  eRef<Namespace> script = new Namespace(eString("door"));
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  Actor* actor = new Actor(eString("door1"), level);
  Taker* taker;

  Messages() {
    declareClass(script, 0, &Taker::typeInfo, "t");
    script->_gadgetSlots = 1;
    // The script is bound but never begun; messages still reach the Taker in slot 0.
    actor->bindScript(script);
    taker = static_cast<Taker*>(actor->gadgetAt(0));
  }
  // With a sender, the message goes through from->send, the path the 'W' debug key traces; without
  // one, handleMessage is called directly.
  int32_t send(const char* name, eObject* from = nullptr) {
    eRef<eMsg> m = new eMsg(eString(name));
    return from ? from->send(actor, m) : actor->handleMessage(m);
  }
};

TEST_F(Messages, SleepAndAwakeComeAfterTheScript) {
  // While the gadget does not take them, sleep clears NF_UPDATED and awake sets it again, each
  // returning 1; an unknown name returns -1.
  EXPECT_EQ(send("sleep"), 1);
  EXPECT_FALSE(actor->_flags & NF_UPDATED);
  EXPECT_EQ(send("awake"), 1);
  EXPECT_TRUE(actor->_flags & NF_UPDATED);
  EXPECT_EQ(send("nothing"), -1);
  taker->takes = true;
  // Once the gadget takes sleep, the actor's own sleep handling does not run, so NF_UPDATED stays
  // set.
  EXPECT_EQ(send("sleep"), 1);
  EXPECT_TRUE(actor->_flags & NF_UPDATED) << "the script took it";
}

TEST_F(Messages, TestPrintsThePathAndItsArgument) {
  std::ostringstream address;
  address << static_cast<const void*>(actor);
  // Every "test" line starts with "XXX: ", the actor's path and its address; the argument, if any,
  // follows by name.
  const std::string head = "XXX: /level::door1/ [" + address.str() + "]";
  std::string out;
  {
    StreamCapture capture(std::cout);
    EXPECT_EQ(send("test"), 1);
    eRef<eRefMsg> withNode = new eRefMsg(eString("test"), level.get());
    EXPECT_EQ(actor->handleMessage(withNode), 1);
    eRef<eRefMsg> withGadget = new eRefMsg(eString("test"), taker);
    EXPECT_EQ(actor->handleMessage(withGadget), 1);
    out = capture.text();
  }
  // No argument prints "()", while a node or a gadget argument prints its name between spaces.
  EXPECT_EQ(out, head + ".test()\n" + head + ".test( level )\n" + head + ".test( t )\n");
}

TEST_F(Messages, DebugKeyWTracesRoutedMessagesWithTheSendersClass) {
  // The key count is a global setting, saved and then restored inside the capture.
  const uint8_t saved = getDebugKeyCount('W');
  std::string out;
  {
    StreamCapture capture(std::cout);
    send("quiet", taker);
    setDebugKeyCount('W', 1);
    send("loud", taker);
    setDebugKeyCount('W', saved);
    out = capture.text();
  }
  // Only the send made while the 'W' count was 1 is traced, tagged with the sender's class in
  // brackets.
  EXPECT_EQ(out, "[Taker]loud\n");
}

TEST(ActorOptions, NoXRefsIsTakenByActor) {
  const bool saved = Actor::noXRefs;
  // Options arrive as a "parseOption" eRefMsg carrying the option text in an eString2.
  eRef<eRefMsg> option = new eRefMsg(eString("parseOption"), new eString2(eString("-noxrefs")));
  EXPECT_TRUE(broadcastToClasses(option)) << "no \"not recognized\" warning";
  EXPECT_TRUE(Actor::noXRefs);
  Actor::noXRefs = saved;
  // "-noxref", without the final s, is not matched, and the dispatcher reports it as not taken
  // with -1.
  eRef<eRefMsg> other = new eRefMsg(eString("parseOption"), new eString2(eString("-noxref")));
  EXPECT_EQ(Actor::dispatcher(nullptr, other), -1);
}

TEST(ActorEnum, DeclaresItsMessagesBeforeThePivots) {
  struct Names : eEnumMsg {
    std::string text;
    // Collects each message name, followed by its argument type in parentheses when it has one.
    void enumMessage(const char* name, const eTypeInfo* arg) override {
      text += std::string(name) + (arg ? std::string("(") + arg->name + ")" : "") + " ";
    }
  } names;
  Actor::dispatcher(nullptr, &names);
  // rfind at position 0 checks a prefix: Actor's own messages come first, in this order, before
  // any further names.
  EXPECT_EQ(names.text.rfind("sleep awake test test(Gadget) test(eNode) play ", 0), 0u) << names.text;
}

TEST(NamespaceCopy, CopiesExtendTheirSourceAndShareTheScriptWideData) {
  eRef<Namespace> script = new Namespace(eString("door"));
  script->_super = new Namespace(eString("base"));
  script->_persistent = true;
  script->_gadgetSlots = 3;
  script->_nodeRefSlots = 1;
  script->_masks.append(eString("../lamp"));
  script->_sourceName = eString("door.def");
  eCloner cloner(1);
  eRef<Namespace> copy = cloner.cloneAs(script.get());
  // The copy extends its source rather than duplicating it, and keeps _super, the flags, the slot
  // counts, the masks and the source name.
  EXPECT_EQ(copy->_extends.get(), script.get());
  EXPECT_EQ(copy->_super, script->_super);
  EXPECT_TRUE(copy->_persistent);
  EXPECT_EQ(copy->_gadgetSlots, 3);
  EXPECT_EQ(copy->_nodeRefSlots, 1);
  ASSERT_EQ(copy->_masks.count, 1);
  EXPECT_STREQ(copy->_masks[0].c_str(), "../lamp");
  EXPECT_STREQ(copy->_sourceName.c_str(), "door.def");
}

}  // namespace

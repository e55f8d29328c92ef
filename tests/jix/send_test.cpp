/*
 * Tests the script send statements: bcast, mcast by instance name or by class, send to one named
 * instance, and send through a node reference. They run against a small scene of scripted actors.
 * Each scripted actor carries an Ear in slot 0 that appends "who<sender(argumentClass) " to the
 * shared g_heard string. A test runs a statement through Sends::run, then compares what it printed
 * and the order in which actors heard it. NodeSends adds a node table to door for the reference
 * sends. NodeRefSendInstruction::log is a static flag that tests switch on and the fixture's
 * destructor switches off.
 */
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>

#include "core/lang/Cloner.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/GadgetInstructions.h"
#include "jix/NodeRef.h"
#include "jix/NodeRefLinker.h"
#include "jix/SendInstructions.h"
#include "scene/Scene.h"
#include "script_fixtures.h"
#include "tests/support/stream_capture.h"

namespace {

// Shared by every Ear in every test; the Sends constructor and run clear it, so each expectation
// sees only one statement's deliveries.
std::string g_heard;

// Every message its actor gets: "actor<sender(argument class) ", answered.
class Ear : public Gadget {
 public:
  explicit Ear(const char* who) : _who(who) {}
  // The sender shows as "?" when it is not an eNode, and the class is empty unless the message is
  // an eRefMsg with a non-null argument; every message is answered with 1.
  int32_t handleMessage(eMsg* message) override {
    const eNode* sender = eKindCast<eNode>(message->_sender);
    const eRefMsg* withArgument = eKindCast<eRefMsg>(message);
    const eRefCounter* argument = withArgument ? withArgument->_arg.get() : nullptr;
    g_heard += _who + "<" + (sender ? sender->_name.c_str() : "?") + "(" +
               (argument ? argument->getTypeInfo()->name : "") + ") ";
    // Runs after this actor's record is appended, so anything the hook adds to the scene is heard
    // later in the string.
    if (onHear) onHear();
    return 1;
  }
  std::string _who;
  std::function<void()> onHear;
};

// The current scene, in list order:
//   door     script Door
//   g
//     door2  script Door2, which extends Door
//     Door   script Gate
//   doorway  script Door
//   lamp     no script: it handles nothing
// Each scripted actor hears with an Ear in slot 0.
struct Sends : ::testing::Test {
  // Members initialize in declaration order, which is also the order the actors are attached;
  // every expected heard string depends on it.
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  // Kept as a member so the constructor can make it the _super of door2's script.
  eRef<Namespace> doorScript = new Namespace(eString("Door"));
  Actor* door = scripted("door", scene, doorScript);
  eGroup* g = new eGroup(eString("g"), scene);
  Actor* door2 = scripted("door2", g, new Namespace(eString("Door2")));
  // Named "Door" but running script Gate: sends by instance name "Door" reach it, while class
  // sends to Door and the lowercase "door*" mcast do not.
  Actor* gate = scripted("Door", g, new Namespace(eString("Gate")));
  // A separate Namespace object that only shares the name Door, yet mcast( Door, ...) reaches
  // doorway in the first test.
  Actor* doorway = scripted("doorway", scene, new Namespace(eString("Door")));
  Actor* lamp = attached("lamp", scene);
  // Statements execute as door, so door is the sender of every message and also hears its own
  // broadcasts.
  ExecContext context{door};

  Sends() {
    // Because door2's script extends Door's, mcast to class Door reaches door2, while mcast to
    // Door2 reaches door2 alone.
    door2->_script->_super = doorScript;
    g_heard.clear();
  }
  // Stops a test that turned logging on from changing the output of later tests.
  ~Sends() override { NodeRefSendInstruction::log = false; }

  // Attached once built: the scene registers it as an actor.
  static Actor* attached(const char* name, eGroup* parent) {
    Actor* actor = new Actor(eString(name), nullptr);
    parent->attachChild(actor, -1);
    return actor;
  }
  Actor* scripted(const char* name, eGroup* parent, Namespace* script) {
    Actor* actor = attached(name, parent);
    script->_depth = 0;
    actor->_script = script;
    // The Ear must sit in slot 0, because ear() reads gadgetAt(0).
    declare(script, actor, 0, new Ear(name));
    return actor;
  }
  // Only for actors built by scripted; lamp has no gadget in slot 0.
  Ear* ear(Actor* actor) { return static_cast<Ear*>(actor->gadgetAt(0)); }

  std::string run(VoidInstruction* statement) {
    // Holding the fresh statement in an eRef ties its lifetime to this call; the statement is
    // released when run returns.
    eRef<VoidInstruction> held = statement;
    g_heard.clear();
    // Captures std::cout only while execute runs, so the returned text is exactly what the
    // statement printed, such as a warning.
    StreamCapture out(std::cout);
    EXPECT_EQ(held->execute(context), nullptr);
    return out.text();
  }
};

TEST_F(Sends, TheSceneListIsWalkedInOrderWithTheSenderIncluded) {
  struct Case {
    SendInstruction* statement;
    const char* print;
    const char* heard;
  } cases[] = {
      {new BcastInstruction(eString("open")), "bcast( open )",
       "door<door() door2<door() Door<door() doorway<door() "},
      {new McastInstanceInstruction(eString("door"), eString("open")), "mcast( \"door*\", open )",
       "door<door() door2<door() doorway<door() "},
      {new McastInstanceInstruction(eString(""), eString("open")), "mcast( \"*\", open )",
       "door<door() door2<door() Door<door() doorway<door() "},
      {new McastClassInstruction(eString("Door"), eString("open")), "mcast( Door, open )",
       "door<door() door2<door() doorway<door() "},
      {new McastClassInstruction(eString("Door2"), eString("open")), "mcast( Door2, open )", "door2<door() "},
      {new SendInstanceInstruction(eString("Door"), eString("open")), "send( Door, open )", "Door<door() "},
  };
  // lamp is in the scene for every case yet never shows up in the heard strings, because it has no
  // Ear; the empty target prints as "*" and reaches every scripted actor.
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(c.statement->print(door).c_str()), c.print);
    EXPECT_EQ(run(c.statement), "") << c.print;
    EXPECT_EQ(g_heard, c.heard) << c.print;
  }
}

TEST_F(Sends, WithoutATargetTheSendWarns) {
  // An actor that does not handle the message was still reached.
  EXPECT_EQ(run(new SendInstanceInstruction(eString("lamp"), eString("open"))), "");
  // No actor's name matches "Lamp", so nothing is reached and the statement prints the warning.
  EXPECT_EQ(run(new McastInstanceInstruction(eString("Lamp"), eString("open"))),
            "WARNING: message open not sended to any actor.\n");
  EXPECT_EQ(run(new McastClassInstruction(eString("Lamp"), eString("shut"))),
            "WARNING: message shut not sended to any actor.\n");
  // With every actor detached, even a broadcast has nothing to reach.
  scene->detachAll();
  EXPECT_EQ(run(new BcastInstruction(eString("reset"))), "WARNING: message reset not sended to any actor.\n");
  EXPECT_EQ(g_heard, "");
}

TEST_F(Sends, ActorsAddedOrRemovedByAHandlerDuringTheWalk) {
  // door2 brings a new actor in: it is reached by the same statement.
  ear(door2)->onHear = [this] {
    // The findNodeByName guard keeps late from being added more than once.
    if (!scene->findNodeByName(eString("late"))) scripted("late", scene, new Namespace(eString("Late")));
  };
  // doorway takes itself out of the scene: it dies only after its handler,
  // and the list keeps its order.
  ear(doorway)->onHear = [this] { scene->detachChild(doorway); };
  // late, appended during the walk, still hears the broadcast, and doorway's record is kept even
  // though its own handler removes it.
  run(new BcastInstruction(eString("open")));
  EXPECT_EQ(g_heard, "door<door() door2<door() Door<door() doorway<door() late<door() ");
  // Five actors remain: door, door2, Door, lamp and late, with doorway gone and lamp moved up to
  // index 3.
  ASSERT_EQ(scene->_actors.count, 5);
  EXPECT_EQ(scene->_actors[3]->_name, eString("lamp"));
  EXPECT_EQ(scene->_actors[4]->_name, eString("late"));
}

// The door's node table: 0 itself ("me"), 1 doorway, 2 not linked.
struct NodeSends : Sends {
  // The third argument is the index into door's _nodes, matched by the append order in the
  // constructor.
  eRef<NodeRef> me = new NodeRef(eString("me"), &Actor::typeInfo, 0);
  eRef<NodeRef> way = new NodeRef(eString("way"), &Actor::typeInfo, 1);
  // Points at index 2, which holds nullptr, so any send through gone finds no target.
  eRef<NodeRef> gone = new NodeRef(eString("gone"), &eNode::typeInfo, 2);

  NodeSends() {
    door->_nodes.append(door);
    door->_nodes.append(doorway);
    door->_nodes.append(nullptr);
  }
  // Every statement built here sends "open"; the argument defaults to none.
  NodeRefSendInstruction* send(NodeRef* ref, eRefCounter* argument = nullptr) {
    return new NodeRefSendInstruction(ref, eString("open"), argument);
  }
};

TEST_F(NodeSends, TheTargetGetsTheMessageFromTheActorWithItsArgument) {
  const struct {
    NodeRefSendInstruction* statement;
    const char* heard;
  } cases[] = {
      {send(way), "doorway<door() "},
      {send(me), "door<door() "},
      {send(way, new eFloat(2)), "doorway<door(eFloat) "},
      {send(way, new NodeRef(eString("me"), nullptr, 0)), "doorway<door(Actor) "},
      {send(way, new GadgetRef(0)), "doorway<door(Gadget) "},
      // An argument naming an empty entry: nothing is sent.
      {send(way, new NodeRef(eString("gone"), nullptr, 2)), ""},
      {send(way, new GadgetRef(3)), ""},
      {send(gone), ""},
  };
  // A NodeRef argument is resolved before sending, so "me" arrives as door and shows as Actor; a
  // GadgetRef to slot 3, which holds nothing, stops the send entirely.
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.statement), "");
    EXPECT_EQ(g_heard, c.heard) << c.statement->print(door).c_str();
  }
  eRef<VoidInstruction> printed = send(way, new eFloat(2));
  // The printed form names the reference and the message but leaves out the argument.
  EXPECT_EQ(printed->print(door), eString("send way.open"));
}

TEST_F(NodeSends, NrlogWritesEachSendButTheOnesToTheActorItself) {
  NodeRefSendInstruction::log = true;
  // The log names the target by its path from the scene root.
  EXPECT_EQ(run(send(way)), "sending message open to Scene Root::doorway.\n");
  // A send to the actor itself is delivered but not logged.
  EXPECT_EQ(run(send(me)), "");
  EXPECT_EQ(g_heard, "door<door() ");
  // A broken reference is logged by its name and nothing is delivered.
  EXPECT_EQ(run(send(gone)), "not sending message open to BROKEN gone.\n");
  EXPECT_EQ(g_heard, "");
}

TEST(SendOptions, TheScriptOptionsAreTakenByTheirClasses) {
  struct Case {
    const char* option;
    int32_t mode;
  } cases[] = {
      {"-lnrl", NodeRefLinker::REPORT_WARN},
      {"-snrl", NodeRefLinker::REPORT_SILENT},
      {"-bonrl", NodeRefLinker::REPORT_FATAL},
      {"-nrlog", NodeRefLinker::REPORT_FATAL},
  };
  // Each option is broadcast to the classes; -nrlog leaves reportMode as -bonrl set it
  // (REPORT_FATAL) and turns on NodeRefSendInstruction::log instead.
  for (const Case& c : cases) {
    eRef<eRefMsg> m = new eRefMsg(eString("parseOption"), new eString2(eString(c.option)));
    EXPECT_TRUE(broadcastToClasses(m)) << c.option;
    EXPECT_EQ(NodeRefLinker::reportMode, c.mode) << c.option;
  }
  EXPECT_TRUE(NodeRefSendInstruction::log);
  NodeRefSendInstruction::log = false;
  eRef<eRefMsg> other = new eRefMsg(eString("parseOption"), new eString2(eString("-nrlogs")));
  // "-nrlogs" is not an exact match, so the dispatcher returns -1 and log stays false.
  EXPECT_EQ(NodeRefSendInstruction::typeInfo.dispatcher(nullptr, other), -1);
  EXPECT_FALSE(NodeRefSendInstruction::log);
}

TEST(SendCopies, CopiesShareNamesReferencesAndArguments) {
  eRef<NodeRef> ref = new NodeRef(eString("way"), nullptr, 1);
  eRef<eFloat> argument = new eFloat(1);
  eRef<NodeRefSendInstruction> send = new NodeRefSendInstruction(ref, eString("open"), argument);
  eRef<McastInstanceInstruction> mcast = new McastInstanceInstruction(eString("door"), eString("shut"));
  // The copies are new objects, but the checks below show that their reference, argument and
  // message and target strings are the same objects and buffers as the source's.
  eCloner cloner(1);
  eRef<NodeRefSendInstruction> sendCopy = cloner.cloneAs(send.get());
  eRef<McastInstanceInstruction> mcastCopy = cloner.cloneAs(mcast.get());
  ASSERT_NE(sendCopy, nullptr);
  ASSERT_NE(mcastCopy, nullptr);
  EXPECT_NE(sendCopy.get(), send.get());
  EXPECT_EQ(sendCopy->_reference.get(), ref.get());
  EXPECT_EQ(sendCopy->_argument.get(), argument.get());
  EXPECT_EQ(sendCopy->_message.c_str(), send->_message.c_str());
  EXPECT_EQ(mcastCopy->_target.c_str(), mcast->_target.c_str());
  EXPECT_EQ(mcastCopy->_message.c_str(), mcast->_message.c_str());
}

}  // namespace

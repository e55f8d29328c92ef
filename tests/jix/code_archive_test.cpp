/*
 * Checks that instruction trees written to an archive load back with the same printed form, with
 * shared parts still shared, and that bad records stop the load with a fatal message. Most tests
 * build code in memory, write it with saved, read it with loadedRef and compare the two. Refusal
 * tests fall into two kinds. Some write code whose slot numbers exceed the namespace's gadget or
 * node slot counts. Others write a valid tree and then change the in-memory objects, so that only
 * the bytes keep the bad shape. In death tests the bytes are made before EXPECT_DEATH, so only the
 * load runs in the dying child.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/archive_bytes.h"
#include "tests/support/death_output.h"
#include "tests/support/search_folders.h"
#include "core/lang/Values.h"
#include "jix/CodeSlotCheck.h"
#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "jix/Namespace.h"
#include "jix/NodeRef.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/StaticPool.h"
#include "script_fixtures.h"

namespace {

// Builds a message instruction for a gadget slot; the optional argument is passed with the
// message.
MsgInstruction* msg(int32_t slot, const char* name, eRefCounter* argument = nullptr) {
  return new MsgInstruction(slot, eString(name), argument);
}
// Every status built here asks "isOn"; only the slot and the argument vary.
StatusInstruction* status(int32_t slot, eRefCounter* argument = nullptr) {
  return new StatusInstruction(slot, eString("isOn"), argument);
}

// root (two gadget slots, one node slot)
//   A: enter code holding every kind of instruction, one message twice
struct CodeScript : ::testing::Test {
  eRef<Namespace> root = new Namespace(eString("root"));
  // A is the namespace's first child; the round-trip test finds its loaded copy as _children[0].
  State* a = child(root, "A");
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  // This one object is both the if's body and a statement of the block, so the archive must store
  // it once and refer to it twice.
  MsgInstruction* twice = msg(1, "inc", new GadgetRef(0));

  CodeScript() {
    // These counts bound what code may name: gadget slots 0 and 1, node slot 0; the refusal test's
    // slots 2, 3 and 5 fall outside.
    root->_gadgetSlots = 2;
    root->_nodeRefSlots = 1;
    root->_masks.append(eString("door"));
    // The printing actor's gadgets; the script declares none (its classes
    // are no registered ones).
    for (const char* name : {"anim", "counter"}) {
      Teller* g = new Teller;
      g->setName(eString(name));
      actor->_gadgets.append(g);
    }
    // The namespace's own update code, separate from the code under A.
    root->_update = msg(0, "tick");
    BlockInstruction* code = new BlockInstruction;
    // Condition is status(0, 2) & !empty; its body is the shared instruction that is appended
    // again on the next line.
    code->append(new IfInstruction(new AndInstruction(status(0, new eFloat(2)), new NotInstruction(new EmptyBoolInstruction)),
                                   twice));
    code->append(twice);
    code->append(new IfElseInstruction(status(1, new eString2(eString("door"))), msg(0, "a"),
                                       new EmptyVoidInstruction));
    code->append(new SuperInstruction(msg(0, "up")));
    OwnerInstruction* owner = new OwnerInstruction;
    owner->_code = msg(1, "own");
    code->append(owner);
    code->append(new OwnerUpdateInstruction(a));
    // The shift targets A within root, with one parameter (slot 1, value 7).
    ShiftInstruction* shift = new ShiftInstruction(a, root);
    shift->_request.params.append(ShiftParam{1, new eFloat(7)});
    code->append(shift);
    code->append(new AfterInstruction(2.5f, msg(0, "late")));
    a->_enter = code;
  }
};

TEST_F(CodeScript, CodeRoundTrips) {
  // The whole namespace is written and read back.
  eRef<Namespace> back = loadedRef<Namespace>(saved(root));
  ASSERT_NE(back, nullptr);
  State* backA = back->_children[0];
  ASSERT_NE(backA->_enter, nullptr);
  // Both trees are printed against the same actor, so equal text means equal code.
  EXPECT_EQ(std::string(backA->_enter->print(actor).c_str()), a->_enter->print(actor).c_str());
  auto* block = static_cast<BlockInstruction*>(backA->_enter.get());
  // Eight statements in order: if, message, if-else, super, owner, owner update, shift, after; the
  // indices below rely on this order.
  ASSERT_EQ(block->_statements.count, 8);
  // What was shared stays shared; states are the loaded ones.
  EXPECT_EQ(static_cast<IfInstruction*>(block->_statements[0].get())->_body.get(), block->_statements[1].get());
  auto* shift = eKindCast<ShiftInstruction>(block->_statements[6]);
  ASSERT_NE(shift, nullptr);
  // Target and scope resolve to the loaded state and namespace, not to the objects that were
  // written.
  EXPECT_EQ(shift->_request.target, backA);
  EXPECT_EQ(shift->_request.scope, back.get());
  ASSERT_EQ(shift->_request.params.count, 1);
  EXPECT_EQ(shift->_request.params[0].slot, 1);
  EXPECT_EQ(eKindCast<OwnerUpdateInstruction>(block->_statements[5])->_state, backA);
  EXPECT_EQ(eKindCast<AfterInstruction>(block->_statements[7])->_delay, 2.5f);
  EXPECT_EQ(eKindCast<MsgInstruction>(block->_statements[1])->_slot, 1);
  EXPECT_NE(eKindCast<OwnerInstruction>(block->_statements[4]), nullptr);
}

TEST(CodeArchive, ShiftParametersCameWithVersion112) {
  eRef<State> root = new State(eString("p"), nullptr);
  root->_depth = 0;
  ShiftInstruction* shift = new ShiftInstruction(root, nullptr);
  shift->_request.params.append(ShiftParam{0, new eFloat(1)});
  root->_enter = shift;
  // Saved as version 111 the parameter is not kept, but the target still resolves; at 112 the one
  // parameter returns.
  for (int32_t version : {111, 112}) {
    eRef<State> back = loadedRef<State>(saved(root, version));
    auto* loaded = eKindCast<ShiftInstruction>(back->_enter);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->_request.target, back.get());
    EXPECT_EQ(loaded->_request.params.count, version >= 112 ? 1 : 0) << version;
  }
}

// Each case replaces A's enter code. Saving succeeds and loading dies, naming the slot and the
// namespace's count of 2. The second case hides the slot in a status argument and the third inside
// super, so nested code and arguments are checked too.
TEST_F(CodeScript, SlotsOutsideTheTablesAreRefused) {
  const struct {
    VoidInstruction* code;
    const char* message;
  } cases[] = {
      {msg(2, "far"), "archive <memory image>: code of state A names gadget slot 2 of 2\\."},
      {new IfInstruction(status(0, new GadgetRef(5)), msg(0, "x")),
       "archive <memory image>: code of state A names gadget slot 5 of 2\\."},
      {new SuperInstruction(msg(3, "x")), "archive <memory image>: code of state A names gadget slot 3 of 2\\."},
  };
  for (const auto& c : cases) {
    a->_enter = c.code;
    // Written before EXPECT_DEATH so that only the load is expected to die.
    const ArchiveBytes bytes = saved(root);
    EXPECT_DEATH(loadedRef<Namespace>(bytes), c.message);
  }
}

TEST(CodeArchive, NodeSlotsOutsideTheTableAreRefused) {
  eArchive ar;
  // Two gadget slots and one node slot, going by the message below: node slot 0 passes and node
  // slot 1 of 1 is refused.
  CodeSlotCheck check(ar, 2, 1);
  eRef<VoidInstruction> inside = msg(0, "x", new NodeRef(eString("n"), nullptr, 0));
  check.check(inside, "A");
  eRef<VoidInstruction> outside = new SuperInstruction(msg(1, "x", new NodeRef(eString("n"), nullptr, 1)));
  // The archive has no file name here, so the pattern accepts any name.
  EXPECT_DEATH(check.check(outside, "A"), "archive .*: code of state A names node slot 1 of 1\\.");
}

// Saves code, then loads it back; the loading dies.
void loadDies(VoidInstruction* code, const char* message) {
  // Holds the code for the rest of the call, because the raw pointer is not held by anything else.
  eRef<VoidInstruction> hold = code;
  const ArchiveBytes bytes = saved(code);
  EXPECT_DEATH(loadedRef<VoidInstruction>(bytes), message);
}

// The nested form nests to the left, so writing the chain as its pairs gives the same bytes.
TEST(CodeArchive, AChainIsWrittenAndReadAsItsPairs) {
  // ((a & !b) & c) & d built as pairs and as one chain: the same records,
  // which read back as one chain.
  eRef<AndInstruction> pairs =
      new AndInstruction(new AndInstruction(new AndInstruction(status(0), new NotInstruction(status(1))), status(0)),
                         status(1, new eFloat(3)));
  eRef<AndInstruction> chain = new AndInstruction(status(0), new NotInstruction(status(1)));
  chain->append(status(0));
  chain->append(status(1, new eFloat(3)));
  const ArchiveBytes bytes = saved(chain);
  // Chain and nested pairs give identical bytes.
  EXPECT_EQ(bytes, saved(pairs));
  eRef<AndInstruction> back = loadedRef<AndInstruction>(bytes);
  ASSERT_NE(back, nullptr);
  // Reading folds the pairs back into one chain of four terms, in written order.
  ASSERT_EQ(back->_terms.count, 4);
  const eTypeInfo* classes[] = {&StatusInstruction::typeInfo, &NotInstruction::typeInfo, &StatusInstruction::typeInfo,
                                &StatusInstruction::typeInfo};
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(back->_terms[i]->getTypeInfo(), classes[i]) << i;
  EXPECT_EQ(static_cast<StatusInstruction*>(back->_terms[3].get())->_slot, 1);
  EXPECT_NE(eKindCast<eFloat>(static_cast<StatusInstruction*>(back->_terms[3].get())->_argument.get()), nullptr);
  // Written again, the same bytes.
  EXPECT_EQ(saved(back), bytes);
}

// Each tree here is written without complaint, but the loader refuses it with the message given.
TEST(CodeArchive, DamagedRecordsAreFatal) {
  loadDies(new IfInstruction(nullptr, new EmptyVoidInstruction),
           "archive <memory image>: IfInstruction without a condition\\.");
  loadDies(new IfInstruction(new NotInstruction(nullptr), new EmptyVoidInstruction),
           "archive <memory image>: NotInstruction without an operand\\.");
  loadDies(new MsgInstruction(-2, eString("m"), nullptr), "archive <memory image>: MsgInstruction names slot -2\\.");
  // The load refuses to build an object of the abstract VoidInstruction class.
  loadDies(new TestCode("abstract"), "abstract object deserialization \\[TypeInfo: 0x00022001 - VoidInstruction\\]\\.");
  loadDies(new ShiftInstruction(nullptr, nullptr), "archive <memory image>: ShiftInstruction without a target\\.");
  loadDies(new IfInstruction(new AndInstruction(status(0), nullptr), msg(0, "m")),
           "archive <memory image>: AndInstruction without a right operand\\.");
  // A pair that a chain reads as one of its own, named again elsewhere.
  AndInstruction* pair = new AndInstruction(status(0), status(1));
  BlockInstruction* twoConditions = new BlockInstruction;
  twoConditions->append(new IfInstruction(new AndInstruction(pair, status(0)), msg(0, "m")));
  twoConditions->append(new IfInstruction(pair, msg(0, "m")));
  // The second reference points at an entry the chain has already taken in, so the loader finds no
  // object there.
  loadDies(twoConditions, "archive <memory image>: entry 3 is not an object\\.");
  // Code that holds one of its holders: code, or the state it belongs to.
  eRef<BlockInstruction> block = new BlockInstruction;
  IfInstruction* inner = new IfInstruction(new EmptyBoolInstruction, block);
  block->append(inner);
  // The bytes keep the cycle, block to if to block, while the next line removes it from the
  // objects in memory.
  const ArchiveBytes bytes = saved(block);
  inner->_body = new EmptyVoidInstruction;
  EXPECT_DEATH(loadedRef<BlockInstruction>(bytes),
               "archive <memory image>: IfInstruction holds BlockInstruction, which holds it\\.");
  eRef<State> state = new State(eString("s"), nullptr);
  state->_depth = 0;
  // The message's argument is the state that holds it; after saving, the argument is cleared so
  // only the bytes keep the loop.
  MsgInstruction* send = msg(0, "m", state);
  state->_enter = send;
  const ArchiveBytes stateBytes = saved(state);
  send->_argument = nullptr;
  EXPECT_DEATH(loadedRef<State>(stateBytes), "archive <memory image>: MsgInstruction holds State, which holds it\\.");
}

// A chain's first term of a class no build knows ends the load with a
// message that names the file it came from.
TEST(CodeArchive, AnUnknownClassAtAChainsHeadNamesTheFile) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("chain-head"));
  eRef<AndInstruction> chain = new AndInstruction(status(0), status(1));
  chain->append(status(0));
  // The chain is written as pairs, so the status class id first found in the bytes belongs to the
  // chain's head term.
  ArchiveBytes bytes = saved(chain);
  // The first term's class id, read among the chain's heads.
  const uint32_t known = StatusInstruction::typeInfo.id, unknown = 0x12345678;
  const auto id = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&known),
                              reinterpret_cast<const uint8_t*>(&known) + 4);
  ASSERT_NE(id, bytes.end());
  // Overwrites that first match in place, so the head term's class cannot be found.
  std::memcpy(&*id, &unknown, 4);
  // Written under the folders' root so that loadObject can find it by its bare name.
  std::ofstream(folders.root() + "chain.ar", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Exit code 1 and the message naming chain.ar are expected; the message is matched up to its
  // closing newline.
  EXPECT_EXIT(
      {
        prepareToDie();
        eArchive::loadObject("chain.ar", 84, 137);
      },
      ::testing::ExitedWithCode(1), "\\]: archive chain\\.ar: TypeInfo for Index 0x12345678 not found\\.\n");
  folders.leave();
}

// A script whose actors send and listen: node references, every kind of
// clause, every send statement.
struct SendScript : ::testing::Test {
  // One gadget slot and two node slots. Node reference me takes slot 0 and lamp takes slot 1; lamp
  // is both in the namespace's list and the target of two sends.
  eRef<Namespace> root = new Namespace(eString("door"));
  eRef<Actor> actor = new Actor(eString("door1"), nullptr);
  eRef<NodeRef> lamp = new NodeRef(eString("lamp"), &Actor::typeInfo, 1);

  SendScript() {
    root->_gadgetSlots = 1;
    root->_nodeRefSlots = 2;
    root->_masks.append(eString("."));
    root->_masks.append(eString("../lamp"));
    root->_nodeRefs.append(new NodeRef(eString("me"), &Actor::typeInfo, 0));
    root->_nodeRefs.append(lamp);
    BlockInstruction* code = new BlockInstruction;
    // The first send's argument is a separate NodeRef for slot 0, not the one in the namespace's
    // list.
    code->append(new NodeRefSendInstruction(lamp, eString("on"), new NodeRef(eString("me"), nullptr, 0)));
    code->append(new NodeRefSendInstruction(lamp, eString("off"), nullptr));
    code->append(new BcastInstruction(eString("all")));
    code->append(new McastInstanceInstruction(eString("door"), eString("doors")));
    code->append(new McastClassInstruction(eString("Door"), eString("scripts")));
    code->append(new SendInstanceInstruction(eString("lamp"), eString("one")));
    // The WorldWhen and the GadgetClassWhen share one code block; the round-trip test checks that
    // they still do after loading.
    root->_whens.append(new WorldWhen(eString("a"), code));
    root->_whens.append(new MeWhen(eString("b")));
    root->_whens.append(new GadgetClassWhen(&Gadget::typeInfo, eString("c"), code));
    root->_whens.append(new GadgetInstanceWhen(0, eString("d")));
    root->_whens.append(new ActorClassWhen(eString("Door"), eString("e")));
    root->_whens.append(new ActorInstanceWhen(eString("lamp"), eString("f")));
    Teller* g = new Teller;
    g->setName(eString("bell"));
    actor->_gadgets.append(g);
    actor->_script = root;
  }
  // Dumps a state for the fixture's actor, whose script is root and whose one gadget is bell.
  std::string dump(State* state) {
    std::ostringstream os;
    state->dump(actor, os, 0);
    return os.str();
  }
};

TEST_F(SendScript, SendsClausesAndReferencesRoundTrip) {
  eRef<Namespace> back = loadedRef<Namespace>(saved(root));
  ASSERT_NE(back, nullptr);
  // Equal dumps, plus a check that broadcasts appear in the dump at all.
  EXPECT_EQ(dump(back), dump(root));
  EXPECT_NE(dump(root).find("bcast( all )"), std::string::npos);
  ASSERT_EQ(back->_nodeRefs.count, 2);
  EXPECT_EQ(back->_nodeRefs[1]->_class, &Actor::typeInfo);
  EXPECT_EQ(back->_nodeRefs[1]->_slot, 1);
  // Shared parts stay shared: the clauses' code, the send's reference.
  EXPECT_EQ(back->_whens[0]->_code.get(), back->_whens[2]->_code.get());
  auto* send = eKindCast<NodeRefSendInstruction>(static_cast<BlockInstruction*>(back->_whens[0]->_code.get())->_statements[0]);
  ASSERT_NE(send, nullptr);
  // The send's reference is loaded as the same object as the namespace's second node reference.
  EXPECT_EQ(send->_reference.get(), back->_nodeRefs[1].get());
  EXPECT_NE(eKindCast<NodeRef>(send->_argument), nullptr);
}

// The cases cover node slots out of range in a send's target or argument, a gadget slot out of
// range, clauses naming gadget slots out of range or negative, and a send without a reference.
TEST_F(SendScript, DamagedSendsAndClausesAreRefused) {
  const struct {
    std::function<void()> damage;
    const char* message;
  } cases[] = {
      {[this] { root->_enter = new NodeRefSendInstruction(new NodeRef(eString("far"), nullptr, 2), eString("x"), nullptr); },
       "archive <memory image>: code of state door names node slot 2 of 2\\."},
      {[this] { root->_enter = new NodeRefSendInstruction(lamp, eString("x"), new NodeRef(eString("n"), nullptr, 5)); },
       "archive <memory image>: code of state door names node slot 5 of 2\\."},
      {[this] { root->_enter = new NodeRefSendInstruction(lamp, eString("x"), new GadgetRef(1)); },
       "archive <memory image>: code of state door names gadget slot 1 of 1\\."},
      {[this] { root->_whens.append(new GadgetInstanceWhen(1, eString("x"))); },
       "archive <memory image>: state door hears gadget slot 1 of 1\\."},
      {[this] { root->_whens.append(new GadgetInstanceWhen(-2, eString("x"))); },
       "archive <memory image>: GadgetInstanceWhen names slot -2\\."},
      {[this] { root->_enter = new NodeRefSendInstruction(nullptr, eString("x"), nullptr); },
       "archive <memory image>: NodeRefSendInstruction without a node reference\\."},
  };
  // Each case's damage is undone after it: enter code cleared, and clauses trimmed back to this
  // count, so cases do not add up.
  const int32_t whens = root->_whens.count;
  for (const auto& c : cases) {
    // Damage is done in the parent, so it has to be undone there; the dying child does not reset
    // it.
    c.damage();
    const ArchiveBytes bytes = saved(root);
    EXPECT_DEATH(loadedRef<Namespace>(bytes), c.message);
    root->_enter = nullptr;
    while (root->_whens.count > whens) root->_whens.remove(root->_whens.count - 1);
  }
}

// A clause whose code sends the clause itself along would hold itself.
TEST(CodeArchive, AClauseHoldingItsOwnCodeHolderIsRefused) {
  // The clause holds the block, and the block's send carries the clause as its argument, which
  // closes a loop.
  eRef<BlockInstruction> block = new BlockInstruction;
  eRef<When> when = new WorldWhen(eString("w"), block);
  NodeRefSendInstruction* send = new NodeRefSendInstruction(new NodeRef(eString("n"), nullptr, 0), eString("m"), when);
  block->append(send);
  const ArchiveBytes bytes = saved(block);
  // Clearing the argument breaks the loop in memory; the saved bytes still contain it.
  send->_argument = nullptr;
  EXPECT_DEATH(loadedRef<BlockInstruction>(bytes),
               "archive <memory image>: WorldWhen holds BlockInstruction, which holds it\\.");
}

// The static gadget classes must be registered for archives to name them.
TEST(CodeArchiveDeathTest, StaticInstructionsNameTheirGadgetByClass) {
  // Runs in a child. It registers Teller, puts one gadget in a cleared static pool, writes static
  // message and status code, and reads it back. Both instructions must resolve to that same pool
  // gadget, and the child prints "resolved". Clearing the pool and loading again must then die
  // with the static gadget named by its class.
  EXPECT_EXIT(
      {
        Object::registerTypeInfo(&Teller::typeInfo);
        StaticPool::clear();
        eRef<Teller> log = new Teller;
        log->setName(eString("log"));
        StaticPool::add(log);
        eRef<BlockInstruction> code = new BlockInstruction;
        code->append(new StaticMsgInstruction(log, eString("print"), new eFloat(1)));
        code->append(new IfInstruction(new StaticStatusInstruction(log, eString("isOn"), nullptr), new EmptyVoidInstruction));
        const ArchiveBytes bytes = saved(code);
        eRef<BlockInstruction> back = loadedRef<BlockInstruction>(bytes);
        auto* toLog = eKindCast<StaticMsgInstruction>(back->_statements[0]);
        auto* ask = eKindCast<StaticStatusInstruction>(static_cast<IfInstruction*>(back->_statements[1].get())->_condition);
        const bool ok = toLog && toLog->_gadget == log.get() && toLog->_name == eString("print") &&
                        eKindCast<eFloat>(toLog->_argument) && ask && ask->_gadget == log.get();
        fprintf(stderr, ok ? "resolved\n" : "wrong\n");
        // Without the gadget in the pool the archive cannot be read.
        StaticPool::clear();
        loadedRef<BlockInstruction>(bytes);
      },
      ::testing::ExitedWithCode(1), "resolved\n(.|\n)*StaticPool: <memory image>: static gadget \"Teller\" not found\\.");
}

}  // namespace

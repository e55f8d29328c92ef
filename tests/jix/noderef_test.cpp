/*
 * Tests how node-reference paths resolve: matchWildcard on single names, NodeRefLinker::link
 * against a fixed scene tree, its failure reports under each report mode, the fatal cases, the
 * dump of reference slots, and the options that set the report mode. The Links fixture rebuilds
 * the tree for every test. Its link() helper uses a fresh linker on each call and resolves from
 * the actor unless another start node is given. reportMode is static, so the destructor sets it
 * back to REPORT_FATAL for later tests.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/NodeRefLinker.h"
#include "jix/Wildcard.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "script_fixtures.h"

namespace {

TEST(WildcardTest, Patterns) {
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"door", "door*", true}, {"doorway", "door*", true}, {"door", "d?or", true},   {"dor", "d?or", false},
      {"box", "*x", true},     {"bo", "*x", false},        {"aXbYc", "a*b*c", true}, {"ab", "ab?", false},
      {"", "*x", false},       {"Door", "door*", false},   {"", "", true},           {"a", "", false},
      {"", "*", true},         {"abc", "a*", true},        {"xbox", "*x", true},     {"door1", "door", false},
  };
  // Matching is case-sensitive and covers the whole name: "*" spans any run including an empty
  // one, "?" exactly one character, and an empty pattern matches only an empty name.
  for (const Case& c : cases) EXPECT_EQ(matchWildcard(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
}

// world
//   level
//     door (transform)
//     crate
//     #ws: lamp
//     rig (transform)
//       actor (crane.def)
//         arm: hand
//         door
//     doorway
//     dor
struct Links : ::testing::Test {
  // world is held by eRef; every other node is given its parent on construction, and link() always
  // uses world as the root for "/".
  eRef<eGroup> world = new eGroup(eString("world"), nullptr);
  eGroup* level = new eGroup(eString("level"), world);
  eTransform* door = new eTransform(eString("door"), level);
  eNode* crate = new eNode(eString("crate"), level);
  // Path lookup looks through groups whose names start with "#", so "../../lamp" from the actor
  // finds lamp inside this group.
  eGroup* ws = new eGroup(eString("#ws"), level);
  eNode* lamp = new eNode(eString("lamp"), ws);
  eTransform* rig = new eTransform(eString("rig"), level);
  Actor* actor = new Actor(eString("actor"), rig);
  eGroup* arm = new eGroup(eString("arm"), actor);
  eNode* hand = new eNode(eString("hand"), arm);
  eNode* innerDoor = new eNode(eString("door"), actor);
  eNode* doorway = new eNode(eString("doorway"), level);
  eNode* dor = new eNode(eString("dor"), level);

  // The script name fills the "script:" line of failure reports started from the actor; other
  // start nodes show it empty.
  Links() { actor->_scriptName = eString("crane.def"); }
  ~Links() override { NodeRefLinker::reportMode = NodeRefLinker::REPORT_FATAL; }

  eNode* link(const char* path, const eTypeInfo* type, eNode* start = nullptr) {
    NodeRefLinker linker;
    return linker.link(world, start ? start : actor, eString("ref"), eString(path), type);
  }
};

TEST_F(Links, PathsResolve) {
  // "..*" climbs to the nearest ancestor of the asked type: from hand, eGroup stops at arm, while
  // eTransform and Actor both reach the actor; "../" and "../." mean the same as "..".
  struct Case {
    const char* path;
    const eTypeInfo* type;
    eNode* start;
    eNode* expected;
  } cases[] = {
      {".", &Pinger::typeInfo, nullptr, actor},  // the actor, whatever the class
      {"/", &Pinger::typeInfo, nullptr, world},  // the root, whatever the class
      {"/level/door", &eTransform::typeInfo, nullptr, door},
      {"..", &eTransform::typeInfo, nullptr, rig},
      {"../", &eGroup::typeInfo, nullptr, rig},
      {"..*", &eTransform::typeInfo, hand, actor},
      {"..*", &Actor::typeInfo, hand, actor},
      {"..*", &eGroup::typeInfo, hand, arm},
      {"../../door", &eTransform::typeInfo, nullptr, door},
      {"../.", &eNode::typeInfo, nullptr, rig},
      {"arm/hand", &eNode::typeInfo, nullptr, hand},
      {"rig/actor", &Actor::typeInfo, level, actor},
      {"../../lamp", &eNode::typeInfo, nullptr, lamp},  // "#" groups are looked through
      {"*/door", &eNode::typeInfo, level, door},        // the direct child before the deeper one
      {"*/hand", &eNode::typeInfo, level, hand},
      {"*/door", &eNode::typeInfo, nullptr, innerDoor},
      {"../../door*", &eNode::typeInfo, nullptr, door},
      {"../../doorw?y", &eNode::typeInfo, nullptr, doorway},
      {"../../d?or", &eNode::typeInfo, nullptr, door},  // never "dor"
      {"../../do?", &eNode::typeInfo, nullptr, dor},
      {"door", &eNode::typeInfo, nullptr, innerDoor},
      {"level/rig/actor/arm/hand", &eNode::typeInfo, world, hand},
  };
  for (const Case& c : cases)
    EXPECT_EQ(link(c.path, c.type, c.start), c.expected) << c.path << " as " << c.type->name;
}

TEST_F(Links, FailuresAreReportedByTheModeAndGiveNone) {
  // In warn mode, each failure prints its reports and the link returns null instead of stopping.
  NodeRefLinker::reportMode = NodeRefLinker::REPORT_WARN;
  // A failure with a reason of its own is followed by the link's "node not found".
  const char* const kActor = "\n\nactor:  world::level::rig::actor\nscript: crane.def";
  // A failure with its own reason (wrong type, or ".." above the root) also names the remaining
  // path as linker context; a plain miss prints only "node not found".
  struct Case {
    const char* path;
    const eTypeInfo* type;
    eNode* start;
    std::vector<std::string> reports;
  } cases[] = {
      {"..", &Actor::typeInfo, nullptr,
       {std::string("Failed to link: Actor ref(\"..\").\n\nreason: node is not a Actor.") + kActor +
            "\nlinker context: <..>.",
        std::string("Failed to link: Actor ref(\"..\").\n\nreason: node not found.") + kActor}},
      {"..", &eTransform::typeInfo, hand,
       {"Failed to link: eTransform ref(\"..\").\n\nreason: node is not a eTransform.\n\nactor:  "
        "world::level::rig::actor::arm::hand\nscript: \nlinker context: <..>.",
        "Failed to link: eTransform ref(\"..\").\n\nreason: node not found.\n\nactor:  "
        "world::level::rig::actor::arm::hand\nscript: "}},
      {"..*", &Actor::typeInfo, nullptr,
       {std::string("Failed to link: Actor ref(\"..*\").\n\nreason: no parent found.") + kActor,
        std::string("Failed to link: Actor ref(\"..*\").\n\nreason: node not found.") + kActor}},
      {"../../crate", &eTransform::typeInfo, nullptr,
       {std::string("Failed to link: eTransform ref(\"../../crate\").\n\nreason: node not found.") + kActor}},
      {"../../Door", &eNode::typeInfo, nullptr,
       {std::string("Failed to link: eNode ref(\"../../Door\").\n\nreason: node not found.") + kActor}},
      {"../x", &eNode::typeInfo, world,
       {"Failed to link: eNode ref(\"../x\").\n\nreason: no parent found.\n\nactor:  world\nscript: \nlinker "
        "context: <x>.",
        "Failed to link: eNode ref(\"../x\").\n\nreason: node not found.\n\nactor:  world\nscript: "}},
      {"crate/x", &eNode::typeInfo, level,
       {"Failed to link: eNode ref(\"crate/x\").\n\nreason: node not found.\n\nactor:  world::level\nscript: "}},
  };
  const std::string rule = " ------------------------------------------------\n";
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(link(c.path, c.type, c.start), nullptr) << c.path;
    std::string expected;
    // Each report is framed by the rule line above and below and prefixed with "WARNING: ".
    for (const std::string& r : c.reports) expected += rule + "WARNING: " + r + "\n" + rule;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected) << c.path;
  }
  // A report longer than any fixed buffer comes out whole.
  const std::string longPath = "../" + std::string(3000, 'x');
  testing::internal::CaptureStdout();
  EXPECT_EQ(link(longPath.c_str(), &eNode::typeInfo), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            rule + "WARNING: Failed to link: eNode ref(\"" + longPath + "\").\n\nreason: node not found." + kActor +
                "\n" + rule);
  // Silent mode returns null with no output at all.
  NodeRefLinker::reportMode = NodeRefLinker::REPORT_SILENT;
  testing::internal::CaptureStdout();
  EXPECT_EQ(link("nowhere", &eNode::typeInfo), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The state dump lists the references with the script's path texts and
// what each slot is linked to.
TEST_F(Links, StatesDumpTheirReferences) {
  eRef<Namespace> script = new Namespace(eString("crane"));
  script->_depth = 0;
  script->_nodeRefSlots = 2;
  script->_masks.append(eString("../../lamp"));
  script->_masks.append(eString("../gone"));
  script->_nodeRefs.append(new NodeRef(eString("lamp"), &eNode::typeInfo, 0));
  script->_nodeRefs.append(new NodeRef(eString("gone"), &eNode::typeInfo, 1));
  // The script and node slots are set by hand without binding, so the dump sees one linked slot
  // and one null slot.
  actor->_script = script;
  actor->_nodes.append(lamp);
  actor->_nodes.append(nullptr);
  std::ostringstream os;
  script->dump(actor, os, 0);
  // Each reference line shows the name, the mask in brackets, and the linked node's full path or
  // "<not linked>".
  EXPECT_EQ(os.str(),
            "state crane  /* no owner */\n"
            "anim: \"\"_\"\"\n"
            "{\n"
            "    /* 2 noderefs */\n"
            "    node lamp[\"../../lamp\"] = world::level::#ws::lamp\n"
            "    node gone[\"../gone\"] = <not linked>\n"
            "}\n");
}

TEST_F(Links, StrictModeAndMalformedPathsAreFatal) {
  // The default fatal mode, restored by the destructor after every test, dies at the first failure
  // with the same text that warn mode prints.
  EXPECT_DEATH(link("nowhere", &eNode::typeInfo),
               "Failed to link: eNode ref\\(\"nowhere\"\\)\\.\n\nreason: node not found\\.\n\nactor:  "
               "world::level::rig::actor\nscript: crane\\.def");
  NodeRefLinker::reportMode = NodeRefLinker::REPORT_SILENT;
  EXPECT_DEATH(link("..//door", &eNode::typeInfo), "reason: confused with \"/\"\\..*linker context: </door>\\.");
  EXPECT_DEATH(link("*/*/door", &eNode::typeInfo), "reason: confused with '\\*/\\*/'\\.");
}

// The scene as it stood goes to the log before the fatal error.
TEST_F(Links, AStrictFailureDumpsTheCurrentSceneFirst) {
  // Puts the previous current scene back when the test ends.
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  eScene::setCurrent(scene);
  EXPECT_DEATH(
      {
        std::clog.rdbuf(std::cerr.rdbuf());
        link("nowhere", &eNode::typeInfo);
      },
      "\\.esd\\..*eScene \"Scene Root\".*/\\* 3V! \\*/\n.*Failed to link: eNode ref");
}

TEST(NodeRefLinkerTest, OptionsSetTheReportMode) {
  struct Case {
    const char* option;
    int32_t answer;
    int32_t mode;
  } cases[] = {
      {"-lnrl", 1, NodeRefLinker::REPORT_WARN},
      {"-noeslog", -1, NodeRefLinker::REPORT_WARN},
      {"-snrl", 1, NodeRefLinker::REPORT_SILENT},
      {"-bonrl", 1, NodeRefLinker::REPORT_FATAL},
  };
  for (const Case& c : cases) {
    eRef<eRefMsg> m = new eRefMsg(eString("parseOption"), new eString2(eString(c.option)));
    // The cases run in order and the mode carries over: "-noeslog" is not taken (-1) and leaves
    // the WARN mode set by "-lnrl".
    EXPECT_EQ(NodeRefLinker::typeInfo.dispatcher(nullptr, m), c.answer) << c.option;
    EXPECT_EQ(NodeRefLinker::reportMode, c.mode) << c.option;
  }
  // A message named like an option but not "parseOption" is not taken.
  eRef<eMsg> other = new eMsg(eString("-lnrl"));
  EXPECT_EQ(NodeRefLinker::typeInfo.dispatcher(nullptr, other), -1);
}

}  // namespace

/*
 * Tests the text that dumpScene writes for hand-built node trees. Each test builds nodes with
 * group or the node constructors and dumps through dumpText, which masks the creation time. It
 * then compares either the whole text or just the node section that nodeLines cuts out between the
 * rules. DebugKeyScope switches dump options for the dumps made inside its scope. The fixture
 * saves theLevelHooks when it is built and puts them back on tear-down, because the zone test
 * installs its own lambdas there.
 */
#include "render/SceneDump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>

#include "anim/MorpherMod.h"
#include "anim/PhyTriMesh.h"
#include "core/math/Matrix4.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "jix/Property.h"
#include "jix/State.h"
#include "render/Environment.h"
#include "render/FogEnv.h"
#include "render/Light.h"
#include "scene/GeoSet.h"
#include "scene/LevelHooks.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tests/scene/scene_support.h"

namespace {

std::string dumpText(eNode* root) {
  std::ostringstream os;
  dumpScene(root, os);
  // The creation time changes with every run.
  return std::regex_replace(os.str(), std::regex("created: [^\n]*"), "created: <date>");
}

// The node lines: what lies between the blank lines around the second and
// the third rule.
std::string nodeLines(const std::string& dump) {
  const std::string rule = "// ----------------------------------------------------------------------------- // \n";
  // The first find gives the rule that closes the header; the second gives the rule that opens the
  // node section.
  size_t a = dump.find(rule);
  a = dump.find(rule, a + rule.size());
  // Skips the rule and the blank line after it.
  const size_t start = a + rule.size() + 1;
  const size_t b = dump.find(rule, start);
  // The length drops the blank line before the next rule, so for "rule, blank, NODES, blank, rule"
  // the result is NODES ending in one newline. At least three rules must be present.
  return dump.substr(start, b - start - 1);
}

// Makes a named group under parent, or a free one when parent is null, and replaces its flags with
// the given set.
eGroup* group(const char* name, eGroup* parent, uint32_t flags = NF_DEFAULT | NF_PASS1) {
  eGroup* g = new eGroup(eString(name), parent);
  g->setFlags(flags);
  return g;
}

class SceneDumpTest : public SceneTest {
 protected:
  // Tests put their own zone hooks in place of the collision subsystem's.
  void TearDown() override {
    theLevelHooks = _savedHooks;
    SceneTest::TearDown();
  }
  // Copied when the fixture is built, before any test body changes the hooks.
  eLevelHooks _savedHooks = theLevelHooks;
};

// The whole dump of a small level: header with the note, statistics, node
// lines with their sub-lists, and the class summary.
TEST_F(SceneDumpTest, ASmallLevelDumpsAsText) {
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  scene->_source = "level.ar";
  // Blank lines of the description are dropped, and each remaining line is indented inside the
  // comment block.
  scene->_description = "a\r\n\r\nb";
  scene->setFlags(NF_DEFAULT | NF_PASS1 | NF_SRP_INHERITANCE);
  group("single", scene);
  group("leaf", static_cast<eGroup*>(scene->childAt(0)));
  // Disabling this group hides its two children in the node lines ("{ }") and in the summary, but
  // the statistics still count them. So the total is 11 while the summary has 9 nodes, four of
  // which are groups: single, leaf, off and aim.
  eGroup* off = group("off", scene, (NF_DEFAULT | NF_PASS1) & ~NF_ENABLED);
  group("x", off);
  group("y", off);

  eEnvironment* env = new eEnvironment(eString("env"), scene);
  env->setFlags(NF_DEFAULT | NF_PASS1 | eEnvironment::NF_HAS_FOG);
  env->_fog = new eFogEnv;
  env->_fog->_start = 10;
  env->_fog->_end = 20;
  env->_fog->_colour = ePoint3(1, 0.5f, 0);
  env->_fog->_maximum = 0.5f;
  eDirectionalLight* sun = new eDirectionalLight(eString("sun"), env);
  sun->setFlags(NF_DEFAULT | NF_PASS1);
  // The target shows as "target:" on the light's line, and the extra reference appears as rc = 2
  // on the target's line.
  sun->_target = group("aim", env);
  env->_lights.append(sun);

  eTriMesh* mesh = new eTriMesh(eString("skin"), scene, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  mesh->setFlags(NF_DEFAULT | NF_PASS2);
  mesh->setGeoSet(new eGeoSet);
  ePhyTriMesh* skin = new ePhyTriMesh(mesh, mesh->getGeoSet());
  mesh->getGeoSet()->setModifier(skin);
  for (int32_t i = 0; i < 3; ++i) skin->addBone(new eTransform(eString("bone"), nullptr), eMatrix4::identityMatrix());
  eRef<eMorpherMod> morph = new eMorpherMod;
  morph->_targets.setCount(2);
  // A non-owning pointer, which the dump shows as "over eMorpherMod(2)".
  skin->_chained = morph.get();

  Actor* hero = new Actor(eString("hero"), scene);
  hero->setFlags(NF_DEFAULT | NF_PASS1 | NF_SRP_INHERITANCE);
  hero->_scriptName = "?say hi\nsay bye";
  hero->_script = new Namespace(eString("root"));
  hero->_script->setStringProperty(eString("misc"), new StringProperty(eString("mesh"), eString("hero.msh")));

  const std::string text = dumpText(scene);
  // Cleared once the dump is taken, so the skin keeps no pointer to the morpher after the test's
  // reference ends.
  skin->_chained = nullptr;
  EXPECT_EQ(text,
            ".esd.\n"
            "\n"
            "created: <date>\n"
            "options: lightingConnections dumpActions\n"
            "source:  \"level.ar\"\n"
            "\n"
            "/*\n"
            "    a\n"
            "    b\n"
            "*/\n"
            "\n"
            "// ----------------------------------------------------------------------------- // \n"
            "\n"
            "  total:   11 accepted,    0 rejected,   11 total.\n"
            "\n"
            " update:    8 accepted,    1 rejected,    9 total.\n"
            "  pass1:    5 accepted,    3 rejected,    8 total.\n"
            "  pass2:    2 accepted,    4 rejected,    6 total.\n"
            "\n"
            "  pass3:    0 accepted,    1 rejected,    1 total.\n"
            "     D1:    8 accepted,    2 rejected,   10 total.\n"
            "     D2:    2 accepted,    4 rejected,    6 total.\n"
            "     D3:    0 accepted,    1 rejected,    1 total.\n"
            "      U:   11 accepted,    0 rejected,   11 total.\n"
            "      V:   11 accepted,    0 rejected,   11 total.\n"
            "      E:    8 accepted,    1 rejected,    9 total.\n"
            "\n"
            "// ----------------------------------------------------------------------------- // \n"
            "\n"
            "eScene \"Scene Root\", invBS, D12, 5 children, updatable, no tracks\n"
            "{\n"
            "    eGroup \"single\", invBS, D0, updatable\n"
            "        eGroup \"leaf\", invBS, updatable\n"
            "    eGroup \"off\", invBS, 2 children, updatable, disabled\n"
            "    { }\n"
            "    eEnvironment \"env\", invBS, 2 children, updatable, fogEnv\n"
            "            [1]eDirectionalLight  \"sun\"\n"
            "            eFogEnv: start = 10, end = 20, color = (1, 0.5, 0)max = 0.5\n"
            "    {\n"
            "        eDirectionalLight \"sun\", invBS, rc = 2, updatable, target: \"aim\"\n"
            "                [1]  ../env\n"
            "        eGroup \"aim\", invBS, rc = 2, updatable\n"
            "    }\n"
            "    eTriMesh \"skin\", alBox, invBS, D2, mod:ePhyTriMesh(3) over eMorpherMod(2), updatable\n"
            "    Actor \"hero\", invBS, rc = 2, updatable, no tracks, script: \"?say hi\", misc.mesh: \"hero.msh\"\n"
            "}\n"
            "\n"
            "// ----------------------------------------------------------------------------- // \n"
            "\n"
            "9 nodes, 6 kinds\n"
            "\n"
            "              eGroup - 4\n"
            "              eScene - 1\n"
            "        eEnvironment - 1\n"
            "   eDirectionalLight - 1\n"
            "            eTriMesh - 1\n"
            "               Actor - 1\n"
            "\n"
            "// ----------------------------------------------------------------------------- // \n"
            "\n"
            "/* 3V! */\n")
      << text;
}

// 'v' passes into disabled groups, 'A' leaves out what is not drawn (the
// statistics still count it), 'g' adds the local transforms.
TEST_F(SceneDumpTest, DebugKeysChooseWhatIsDumped) {
  eRef<eGroup> root = group("root", nullptr);
  group("shown", root);
  // "gone" lacks NF_PASS1 and shows as D0; with 'A' set it is left out together with its child.
  group("inside", group("gone", root, NF_DEFAULT));
  eGroup* off = group("off", root, (NF_DEFAULT | NF_PASS1) & ~NF_ENABLED);
  group("a", off);
  group("b", off);
  eTransform* x = new eTransform(eString("x"), root);
  x->setFlags(NF_DEFAULT | NF_PASS1);
  eSRP local = eSRP::identity();
  local.scale = 2;
  // A quarter turn about z, which the transform line gives as an axis and an angle in degrees
  // (89.989 after float rounding).
  local.rotation = eQuat(0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
  local.position = ePoint3(1, 2, 3);
  x->setLocal(local);
  root->setFlags(NF_DEFAULT | NF_PASS1);

  std::string text = dumpText(root);
  EXPECT_NE(text.find("options: lightingConnections dumpActions\n"), std::string::npos);
  EXPECT_EQ(nodeLines(text),
            "eGroup \"root\", invBS, 4 children, updatable\n"
            "{\n"
            "    eGroup \"shown\", invBS, updatable\n"
            "    eGroup \"gone\", invBS, D0, updatable\n"
            "        eGroup \"inside\", invBS, updatable\n"
            "    eGroup \"off\", invBS, 2 children, updatable, disabled\n"
            "    { }\n"
            "    eTransform \"x\", invBS, updatable\n"
            "}\n");
  {
    DebugKeyScope pass('v', 1);
    DebugKeyScope skip('A', 1);
    DebugKeyScope transforms('g', 1);
    text = dumpText(root);
  }
  EXPECT_NE(text.find("options: passDisabled skipHidden lightingConnections dumpActions dumpTransformations\n"),
            std::string::npos);
  // With 'v' all 8 nodes are accepted, including both children of the disabled group, even though
  // 'A' then leaves out everything that is not drawn.
  EXPECT_NE(text.find("  total:    8 accepted,    0 rejected,    8 total.\n"), std::string::npos);
  EXPECT_EQ(nodeLines(text),
            "eGroup \"root\", invBS, 4 children, updatable\n"
            "{\n"
            "    eGroup \"shown\", invBS, updatable\n"
            "    eTransform \"x\", invBS, scl = 2, rot = (0, 0, 1, 89.989), trn = (1, 2, 3), updatable\n"
            "}\n");
  // Only root, shown and x remain, so the summary has two kinds.
  EXPECT_NE(text.find("\n3 nodes, 2 kinds\n\n              eGroup - 2\n          eTransform - 1\n"), std::string::npos);
}

// The attributes of one node line that depend on bound, pass bits, alpha and flags.
TEST_F(SceneDumpTest, NodeLinesNameBoundsPassesAndFlags) {
  const float nan = std::nanf("");
  struct Case {
    float radius;
    uint32_t flags;
    float alpha;
    const char* line;
  } cases[] = {
      {100000, NF_DEFAULT | NF_PASS1, 1, "eTransform \"n\", updatable\n"},
      {100000.5f, NF_DEFAULT | NF_PASS1, 1, "eTransform \"n\", infBS, updatable\n"},
      {100000.5f, NF_DEFAULT | NF_PASS1 | NF_NO_VFC, 1, "eTransform \"n\", inhVFC, updatable\n"},
      {nan, NF_DEFAULT | NF_PASS1, 1, "eTransform \"n\", invBS, updatable\n"},
      {1, NF_DEFAULT, 1, "eTransform \"n\", D0, updatable\n"},
      {1, NF_DEFAULT | NF_PASS1 | NF_PASS3, 1, "eTransform \"n\", D1H, updatable\n"},
      {1, NF_PASS2 | NF_ENABLED, 0.5f, "eTransform \"n\", D2, alpha = 0.5, invisible\n"},
  };
  for (const Case& c : cases) {
    eRef<eTransform> node = new eTransform(eString("n"), nullptr);
    // NF_STATIC_BOUND is added to every case's flags before the sphere is set.
    node->setFlags(c.flags | NF_STATIC_BOUND);
    node->setBoundSphere(eSphere{{0, 0, 0}, c.radius});
    node->setAlpha(c.alpha);
    EXPECT_EQ(nodeLines(dumpText(node)), c.line) << c.radius;
  }
}

// Trigger zones and touch sensors list their actions through the collision
// seam; an empty list writes nothing.
TEST_F(SceneDumpTest, ZonesListTheirActorClassAndActions) {
  // Static, so that the capture-less hook lambdas can reach the tables.
  static eRef<eActionTable> enter, leave;
  eRef<eGroup> root = group("root", nullptr);
  group("zone", root);
  eGroup* door = group("door", root);
  enter = new eActionTable;
  enter->add(door, eString("open"), nullptr, 2.5f, false);
  // With no target node, the action is listed by the name set next ("later"); a zero delay writes
  // no delay.
  enter->add(nullptr, eString("close"), nullptr, 0, false);
  enter->_actions[1]._targetName = "later";
  leave = new eActionTable;
  // Only the node named "zone" gets an actor class; every other node is left without one.
  theLevelHooks.zoneActorClass = [](eNode* node, eString& name) {
    if (node->getName() != "zone") return false;
    name = "Hero";
    return true;
  };
  theLevelHooks.collectNamedActionTables = [](eNode* node, TArray<eNamedActionTable>& tables) {
    if (node->getName() != "zone") return;
    tables.append({"enter", enter});
    tables.append({"leave", leave});
  };
  const std::string lines = nodeLines(dumpText(root));
  // Releases the tables once the text is taken; the hooks are put back in TearDown.
  enter = leave = nullptr;
  // The empty "leave" table writes no heading, and the door's action target is written as its
  // path, root::door.
  EXPECT_EQ(lines,
            "eGroup \"root\", invBS, 2 children, updatable\n"
            "{\n"
            "    eGroup \"zone\", invBS, updatable\n"
            "    actor class: 'Hero'\n"
            "    [enter]\n"
            "            (1):                 open to           root::door delay(2.5)\n"
            "            (2):                close to                later\n"
            "    eGroup \"door\", invBS, rc = 2, updatable\n"
            "}\n");
}

}  // namespace

// Ribbon marks: the whole script vocabulary of both gadgets runs through a
// script's states without drawing or adding anything, and the hero's
// ribbon hook hands its end points to the gadget.
#include "particle/Marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lang/EnumMsg.h"
#include "core/lang/Hooks.h"
#include "core/lang/Msg.h"
#include "game/hero/EffectsSeam.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/ScriptWarnings.h"
#include "particle/RealTimeClock.h"
#include "scene/Cache.h"
#include "scene/Scene.h"

namespace {

// Every declaration of a class's vocabulary as "kind name=default", in order.
class MarksEnumRecorder : public eEnumMsg {
 public:
  // Messages are recorded as "message name", with "(arg)" appended only when an argument type is
  // given; no message in the vocabulary test's expected list has one.
  void enumMessage(const char* name, const eTypeInfo* argument) override {
    items.push_back(std::string("message ") + name + (argument ? "(arg)" : ""));
  }
  // Strings record no default, and a property that is not per instance gets a " static" suffix, so
  // a line without the suffix is a per-instance property.
  void enumStringProperty(const char* name, const eTypeInfo*, bool perInstance) override {
    items.push_back(std::string("string ") + name + (perInstance ? "" : " static"));
  }
  void enumBoolField(const char* name, eBoolField, bool value) override {
    items.push_back(std::string("bool ") + name + "=" + (value ? "true" : "false"));
  }
  void enumFloatField(const char* name, eFloatField, float value) override {
    // std::to_string prints six decimals and substr keeps the first four characters, so 10.0f
    // becomes "10.0" and 0.1f becomes "0.10".
    items.push_back(std::string("float ") + name + "=" + std::to_string(value).substr(0, 4));
  }
  void enumIntField(const char* name, eIntField, int32_t value) override {
    items.push_back(std::string("int ") + name + "=" + std::to_string(value));
  }
  void enumIntConst(const char* name, int32_t value) override {
    items.push_back(std::string("const ") + name + "=" + std::to_string(value));
  }
  void enumStatus(const char* name, const eTypeInfo*) override { items.push_back(std::string("status ") + name); }
  void enumEvent(const char* name, const eTypeInfo*) override { items.push_back(std::string("event ") + name); }
  void enumName(const char* name) override { items.push_back(std::string("name ") + name); }
  std::vector<std::string> items;
};

// Each test gets a scene of its own as the current one, and TearDown puts back whichever scene was
// current when the fixture was built.
class MarksScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new eScene;
    eScene::setCurrent(scene);
  }
  void TearDown() override {
    // The actor, if a test made one, is ended while the fixture still holds its scene, and only
    // then is the cache cleared and the old current scene restored.
    if (actor) actor->end();
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
  }
  // Compiles the script, binds the resulting Namespace to a new actor named trail in the fixture's
  // scene and begins it; the actor is kept so that TearDown can end it.
  Actor* makeTrail(const std::string& script) {
    actor = new Actor(eString("trail"), scene);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    Namespace* bound = eKindCast<Namespace>(compiled.get());
    EXPECT_NE(nullptr, bound) << script;
    actor->bindScript(bound);
    actor->begin();
    return actor;
  }
  // Counts the node itself and, when it is a group, every node below it, so a lone leaf counts 1.
  static int32_t countNodes(eNode* node) {
    int32_t n = 1;
    if (eGroup* group = eKindCast<eGroup>(node))
      for (int32_t i = 0; i < group->childCount(); ++i) n += countNodes(group->childAt(i));
    return n;
  }
  // Sends a named message with no argument and returns the handler's answer, which the tests read
  // as 1 for handled and -1 for an unknown name.
  static int32_t say(eObject* to, const char* name) { return to->handleMessage(eRef<eMsg>(new eMsg(eString(name)))); }

  // Member initializers run before SetUp, so this captures the current scene before the fixture
  // replaces it.
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  Actor* actor = nullptr;
};

// Two eMarks gadgets and one eIceCubeMarks: marks sets every property, plain sets none so its
// fields keep their defaults, and between them the two enter blocks send all three messages.
const char* const kTrailScript =
    "?actor Trail {\n"
    "  gadget eMarks marks\n"
    "  gadget eIceCubeMarks ice\n"
    "  gadget eMarks plain\n"
    "  prop marks.bone1Name = \"tip\"\n"
    "  prop marks.bone2Name = \"heel\"\n"
    "  prop marks.numSegments = \"24\"\n"
    "  prop marks.textureName = \"misc/trail.tga\"\n"
    "  prop marks.blendMode = MATERIAL_ADDITIVE\n"
    "  prop marks.fadeOutFactor = 0.25\n"
    "  prop marks.innerAlpha = 0.75\n"
    "  prop marks.outerAlpha = 0.5\n"
    "  prop marks.scaleOutFactor = 2\n"
    "  prop marks.timeToStart = 3\n"
    "  prop marks.totalTime = 90\n"
    "  prop marks.useAlternatePos = true\n"
    "  prop ice.samplingPeriod = 4\n"
    "  prop ice.blendMode = MATERIAL_BLEND\n"
    "  default state Drawing {\n"
    "    enter { marks.reset() ice.makeVisible() }\n"
    "    when me.hide() shift Hidden\n"
    "  }\n"
    "  state Hidden {\n"
    "    enter { marks.makeInvisible() ice.reset() ice.makeInvisible() plain.makeVisible() }\n"
    "    when me.show() shift Drawing\n"
    "  }\n"
    "}\n";

TEST_F(MarksScriptTest, TheWholeVocabularyRunsThroughTheStatesAndAddsNothing) {
  // Counting before the actor exists lets the test show that the whole run adds exactly one node.
  const int32_t before = countNodes(scene);
  const int32_t warnings = scriptWarningCount;
  makeTrail(kTrailScript);
  actor->reset(nullptr);
  EXPECT_TRUE(actor->isInState("Drawing"));
  // Hide, show, hide enters Hidden twice and Drawing once more after the reset, so both enter
  // blocks run twice and the last shift leaves the actor in Hidden.
  for (const char* shift : {"hide", "show", "hide"}) {
    say(actor, shift);
    scene->update(1, 1);
  }
  EXPECT_TRUE(actor->isInState("Hidden"));
  EXPECT_EQ(before + 1, countNodes(scene)) << "the actor alone";
  EXPECT_EQ(warnings, scriptWarningCount);

  // The script's gadgets sit at indices 3 to 5 in declaration order, and the type checks below
  // guard these static casts.
  auto* marks = static_cast<eMarks*>(actor->gadgetAt(3));
  auto* ice = static_cast<eIceCubeMarks*>(actor->gadgetAt(4));
  auto* plain = static_cast<eMarks*>(actor->gadgetAt(5));
  ASSERT_EQ(&eMarks::typeInfo, marks->getTypeInfo());
  ASSERT_EQ(&eIceCubeMarks::typeInfo, ice->getTypeInfo());
  ASSERT_EQ(&eMarks::typeInfo, plain->getTypeInfo());
  // MATERIAL_ADDITIVE is stored as its constant 2, and MATERIAL_BLEND on ice below as 1.
  EXPECT_EQ(2, marks->_blendMode);
  EXPECT_EQ(0.25f, marks->_fadeOutFactor);
  EXPECT_EQ(0.75f, marks->_innerAlpha);
  EXPECT_EQ(0.5f, marks->_outerAlpha);
  EXPECT_EQ(2, marks->_scaleOutFactor);
  EXPECT_EQ(3, marks->_timeToStart);
  EXPECT_EQ(90, marks->_totalTime);
  EXPECT_TRUE(marks->_useAlternatePos);
  EXPECT_EQ(4, ice->_samplingPeriod);
  EXPECT_EQ(1, ice->_blendMode);
  // The names stay in the actor's property table, under the gadget's name.
  EXPECT_STREQ("tip", actor->_script->getString("marks.bone1Name", ""));
  // numSegments is written as a quoted string in the script and comes back unchanged as a string.
  EXPECT_STREQ("24", actor->_script->getString("marks.numSegments", ""));
  EXPECT_STREQ("misc/trail.tga", actor->_script->getString("marks.textureName", ""));
  // Defaults.
  EXPECT_EQ(0, plain->_blendMode);
  // These match the defaults in the vocabulary test's list, such as fadeOutFactor 0.10 and both
  // alphas 1.00.
  EXPECT_EQ(0.1f, plain->_fadeOutFactor);
  EXPECT_EQ(1, plain->_innerAlpha);
  EXPECT_EQ(1, plain->_outerAlpha);
  EXPECT_EQ(0, plain->_scaleOutFactor);
  EXPECT_EQ(0, plain->_timeToStart);
  EXPECT_EQ(0, plain->_totalTime);
  EXPECT_FALSE(plain->_useAlternatePos);
  // A fresh gadget is needed to see samplingPeriod's default of 10, because the script set ice's
  // to 4.
  EXPECT_EQ(10, eRef<eIceCubeMarks>(new eIceCubeMarks)->_samplingPeriod);

  // Each message is answered as handled, by the gadget and through the actor.
  for (const char* name : {"reset", "makeInvisible", "makeVisible"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(1, say(marks, name));
    EXPECT_EQ(1, say(ice, name));
    EXPECT_EQ(1, say(actor, name));
  }
  // A name one letter short of makeVisible gets -1, so names are matched whole and not by prefix.
  EXPECT_EQ(-1, say(marks, "makeVisibl"));
}

TEST(MarksVocabularyTest, TheDeclarationsInOrderTheIceCubesPeriodFirst) {
  MarksEnumRecorder e;
  // Calling the dispatcher with no object and this recorder lists only the declarations: ice's own
  // samplingPeriod first, then the eMarks properties, its three material constants and its
  // messages.
  eIceCubeMarks::typeInfo.dispatcher(nullptr, &e);
  EXPECT_EQ(e.items, (std::vector<std::string>{
                         "float samplingPeriod=10.0",
                         "string bone1Name",
                         "string bone2Name",
                         "string numSegments",
                         "string textureName",
                         "int blendMode=0",
                         "float fadeOutFactor=0.10",
                         "float innerAlpha=1.00",
                         "float outerAlpha=1.00",
                         "float scaleOutFactor=0.00",
                         "float timeToStart=0.00",
                         "float totalTime=0.00",
                         "bool useAlternatePos=false",
                         "const MATERIAL_BLEND=1",
                         "const MATERIAL_OPAQUE=0",
                         "const MATERIAL_ADDITIVE=2",
                         "message reset",
                         "message makeInvisible",
                         "message makeVisible",
                     }));
}

TEST(MarksRibbonHookTest, TheHerosRibbonEndsReachTheGadget) {
  // The hero's table of effects hooks: the ribbon's is installed now.
  registerEffectsHooks();
  // checkHooks fills two lists of lines, and neither list may contain a line naming setRibbonEnds.
  TArray<eString> missing, waiting;
  checkHooks(missing, waiting);
  for (const TArray<eString>* list : {&missing, &waiting})
    for (const eString& line : *list) EXPECT_EQ(nullptr, std::strstr(line.c_str(), "setRibbonEnds")) << line.c_str();
  // The hook is called directly below, so a null pointer has to stop the test here.
  ASSERT_NE(nullptr, theEffectsHooks.setRibbonEnds);

  eRef<eMarks> marks = new eMarks;
  eRef<eIceCubeMarks> ice = new eIceCubeMarks;
  // The first point goes to _alternatePos1 and the second to _alternatePos2, for an eIceCubeMarks
  // just as for a plain eMarks.
  theEffectsHooks.setRibbonEnds(marks, ePoint3(1, 2, 3), ePoint3(-4, 5, 12));
  theEffectsHooks.setRibbonEnds(ice, ePoint3(7, 8, 9), ePoint3(0, 0, 12));
  EXPECT_EQ(ePoint3(1, 2, 3), marks->_alternatePos1);
  EXPECT_EQ(ePoint3(-4, 5, 12), marks->_alternatePos2);
  EXPECT_EQ(ePoint3(7, 8, 9), ice->_alternatePos1);
  EXPECT_EQ(ePoint3(0, 0, 12), ice->_alternatePos2);
  // Handed another gadget, the hook leaves it alone.
  eRef<eRealTimeClock> clock = new eRealTimeClock;
  // After the call the clock's _time is still 0, which is the only field the test checks.
  theEffectsHooks.setRibbonEnds(clock, ePoint3(1, 1, 1), ePoint3(2, 2, 2));
  EXPECT_EQ(0, clock->_time);
}

}  // namespace

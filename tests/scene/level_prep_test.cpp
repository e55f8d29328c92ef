/*
 * Tests the level-preparation pipeline on a small hand-built scene by running runCombiners,
 * createWSGroups, prepareRawLevel, beginLevel and finishLevelLoad in that order. The zone and
 * preparation hook tables are global, so SetUp saves both, replaces their entries with lambdas
 * that record into PrepZone::enter, g_npcMaps and g_armKeysRemoved, and TearDown restores them so
 * the replacements do not leak into other tests. SetUp also writes a text file under objects that
 * lists barrel before any case runs. Each table case changes the scene description and the
 * noVS/noRem options, then checks which steps left their traces.
 */
#include "scene/LevelPrep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/Ctrl.h"
#include "jix/Action.h"
#include "scene/Combiners.h"
#include "scene/Proxy.h"
#include "scene/WSGroup.h"
#include "scene/ZoneHooks.h"
#include "level_support.h"

namespace {

// A box trigger zone as the collision subsystem would provide it.
class PrepZone : public eNode {
  E_DECLARE_CLASS(PrepZone);

 public:
  // Messages of the actions passed to the addEnterAction hook, in call order; a case expects
  // {"enable"} only when the zone step ran.
  std::vector<std::string> enter;
};
// Registers PrepZone with the type system so the isBoxZone hook can recognise it through
// isKindOf(&PrepZone::typeInfo).
E_DEFINE_CLASS(PrepZone, "PrepZone", 0x7E570103, &eNode::typeInfo, abstract, noHandler)

std::vector<eNode*> g_npcMaps;
// Counts calls to the removeCombinedRotationKey hook; it is reset to zero before each case.
int32_t g_armKeysRemoved = 0;

// An always-animated SRP controller that evaluates to identity, attached to the ramie01 transform
// so the rotation-key hooks have a controller to act on.
class ArmCtrl : public eCtrl<eSRP> {
 public:
  eSRP evaluate(float) const override { return eSRP::identity(); }
  using eCtrl<eSRP>::evaluate;
  bool isAnimated() const override { return true; }
};

class LevelPreparation : public LevelFileTest {
 protected:
  void SetUp() override {
    LevelFileTest::SetUp();
    _savedZones = theZoneHooks;
    _savedPrep = theLevelPrepHooks;
    theZoneHooks.isBoxZone = [](const eNode* n) { return n->isKindOf(&PrepZone::typeInfo); };
    theZoneHooks.addEnterAction = [](eNode* z, const eAction& a) {
      static_cast<PrepZone*>(z)->enter.push_back(a._message.c_str());
    };
    theLevelPrepHooks.regenerateNPCMaps = [](eNode* scene) { g_npcMaps.push_back(scene); };
    // Reports three keys for any controller, yet every case expects exactly one removal call.
    theLevelPrepHooks.combinedRotationKeyCount = [](eCtrl<eSRP>*) { return 3; };
    theLevelPrepHooks.removeCombinedRotationKey = [](eCtrl<eSRP>*, int32_t) { ++g_armKeysRemoved; };
    g_npcMaps.clear();
    std::filesystem::create_directories(_root + "objects");
    std::ofstream(_root + "objects/px_simple_occ.TXT") << "barrel\n";
  }
  void TearDown() override {
    theZoneHooks = _savedZones;
    theLevelPrepHooks = _savedPrep;
    LevelFileTest::TearDown();
  }

  eZoneHooks _savedZones;
  eLevelPrepHooks _savedPrep;
};

// Builds a proxy that is already marked loaded, with an object group as its child, named with %g
// so x = 1 gives barrel1; a prepared level renames the first one to MX-barrel.ar/1.
void addBarrel(eGroup* parent, float x) {
  eProxy* p = new eProxy;
  p->setName(eString::format("barrel%g", x));
  p->_fileName = eString("barrel.ar");
  p->_category = eProxy::OBJECT;
  new eGroup(eString("object"), p);
  p->setFlag(eProxy::NF_PROXY_LOADED);
  parent->attachChild(p, -1);
}

// Every level, compiled or not, gets the collision set-up, the begin walk and
// the repairs; only raw levels get the rest.
TEST_F(LevelPreparation, RawLevelsRunEveryStepUnlessSwitchedOff) {
  // Expected traces per case: the COMPILED description skips all three, -novs skips only the zone
  // action, and -norem skips only the NPC map regeneration.
  const struct {
    const char* description;
    bool noVS, noRem;
    bool prepared, zoned, mapped;
  } cases[] = {
      {"raw level", false, false, true, true, true},
      {"level.COMPILED.ar", false, false, false, false, false},
      {"raw level", true, false, true, false, true},
      {"raw level", false, true, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.description) + (c.noVS ? " -novs" : "") + (c.noRem ? " -norem" : ""));
    eRef<eScene> scene = new eScene;
    scene->_description = eString(c.description);
    new eNode(eString("VS-hall"), scene);
    PrepZone* start = new PrepZone;
    start->setName(eString("ZS:hall"));
    scene->attachChild(start, -1);
    eGroup* plain = new eGroup(eString("plain"), scene);
    eGroup* yard = new eGroup(eString("yard"), scene);
    addBarrel(yard, 1);
    addBarrel(yard, 2);
    eNode* lamp = new eNode(eString("lamp"), scene);
    // The lamp starts with NF_INIT_ENABLED cleared; every case, compiled or not, expects it set
    // again afterwards.
    lamp->clearFlag(NF_INIT_ENABLED);
    eTransform* arm = new eTransform(eString("ramie01"), scene);
    arm->setSRPCtrl(new ArmCtrl);
    // Cleared per case so a mapped scene from an earlier iteration is not counted again.
    g_npcMaps.clear();
    g_armKeysRemoved = 0;

    eLevelPrepOptions options;
    options.noVS = c.noVS;
    options.noRem = c.noRem;
    runCombiners(scene, false);
    createWSGroups(scene);
    prepareRawLevel(scene, options);
    beginLevel(scene);
    finishLevelLoad(scene, eString("15_wyspa"), options);

    EXPECT_EQ(start->enter, c.zoned ? std::vector<std::string>{"enable"} : std::vector<std::string>{});
    // A prepared level's untouched group loses NF_UPDATED, while a compiled one keeps it.
    EXPECT_EQ(plain->hasFlag(NF_UPDATED), !c.prepared);  // validation clears it for a still group
    EXPECT_EQ(yard->childAt(0)->getName(), eString(c.prepared ? "MX-barrel.ar/1" : "barrel1"));
    // No case may leave an ALBoxOwner child directly under the scene.
    EXPECT_EQ(scene->findChild(eString("ALBoxOwner")), nullptr);
    EXPECT_EQ(g_npcMaps, c.mapped ? std::vector<eNode*>{scene.get()} : std::vector<eNode*>{});
    EXPECT_TRUE(lamp->hasFlag(NF_INIT_ENABLED));
    EXPECT_EQ(g_armKeysRemoved, 1);
  }
}

}  // namespace

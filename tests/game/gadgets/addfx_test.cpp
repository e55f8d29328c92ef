/*
 * Checks the eAddFX gadget, which loads a pivot from an effect archive for each actor that uses it
 * and hangs it under a shared scene root or under a named group. Before each test,
 * writeEffectFiles saves the effect file and the particle file its proxy names into the test's
 * folders. makeFX then compiles an actor script with the gadget and returns the gadget. The tests
 * check that two gadgets read the file once, that each loaded effect lacks collision and proxies
 * and starts rewound, that playing restarts the first track, and that a missing name or pivot is
 * fatal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "anim/AnimState.h"
#include "anim/Track.h"
#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/lang/Msg.h"
#include "game/gadgets/AddFX.h"
#include "render/Environment.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/actions.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/search_folders.h"

namespace {

// The pivot's transform as saved in the file; expectRewound checks an effect is back at its
// position.
const eSRP kEffectStart{eQuat::identity(), ePoint3(1, 2, 3), 1};

// The effect file "fx.ar": the pivot "spark" at (1, 2, 3) with the tracks
// "burst" (10..40) and "idle" (0..5), the child "flare" with a collision box
// and a particle proxy "puff" of "particle/puff.ar", a transform "puffCore".
// With groupOnTop the file's top node is a plain group instead.
void writeEffectFiles(bool groupOnTop = false) {
  eKeepCurrentScene keep;
  eRef<ePivot> spark = new ePivot(eString("spark"), nullptr);
  spark->setLocal(kEffectStart);
  // Track 0 is "burst", 10 to 40, played once; the playing test expects a fresh play to be in this
  // track at time 0.
  spark->addTrack(new eTrack(eString("burst"), 10, 40, LT_SINGLE));
  spark->addTrack(new eTrack(eString("idle"), 0, 5, LT_REPEAT));
  eTransform* flare = new eTransform(eString("flare"), spark);
  // The flare's collision box is saved into the file so the tests can see the loaded effect comes
  // without it.
  new eALBox(flare, eBox3{{-5, -5, -5}, {5, 5, 5}});
  eProxy* puff = new eProxy;
  puff->setName(eString("puff"));
  // The proxy names only "puff.ar"; with the particle category the file is the one saved as
  // "particle/puff.ar" below, whose "puffCore" the tests find inside the loaded effect.
  puff->_fileName = eString("puff.ar");
  puff->_category = eProxy::PARTICLE;
  spark->attachChild(puff, -1);
  eRef<eGroup> top = new eGroup(eString("fx"), nullptr);
  if (groupOnTop) top->attachChild(spark, -1);
  // With groupOnTop the saved top object is the group rather than the pivot, which the fatal-error
  // test expects to be refused.
  eObject* root = groupOnTop ? static_cast<eObject*>(top.get()) : spark.get();
  ASSERT_TRUE(eArchive::saveObject("fx.ar", root, kSceneFileVersion, false));
  eRef<eTransform> core = new eTransform(eString("puffCore"), nullptr);
  ASSERT_TRUE(eArchive::saveObject("particle/puff.ar", core, kSceneFileVersion, false));
}

std::string fxScript(const char* properties) {
  // Builds an actor script with one eAddFX gadget named fx, the property lines given, and an empty
  // default state.
  return std::string("?actor Lamp {\n  gadget eAddFX fx\n  ") + properties + "\n  default state Idle { }\n}\n";
}

class AddFXTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    // Each test runs in its own folder set; the effect files are written there before any actor
    // loads them.
    ASSERT_TRUE(folders.enter("addfx", "save/", "media/"));
    writeEffectFiles();
  }
  void TearDown() override {
    GadgetSceneTest::TearDown();
    folders.leave();
  }
  // By default the script names the effect file; the fatal-error test passes an empty string to
  // leave fxArName unset.
  eAddFX* makeFX(const char* name, const char* properties = "prop fx.fxArName = \"fx.ar\"") {
    return gadgetOf<eAddFX>(makeActor(name, fxScript(properties)));
  }
  int32_t tell(eAddFX* fx, const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    return fx->handleMessage(m);
  }
  // Disabled, off at restart, paused, back where the file put it.
  static void expectRewound(ePivot* effect) {
    // Neither enabled now nor enabled at restart, paused, and at the saved position.
    EXPECT_FALSE(effect->getFlags() & (NF_ENABLED | NF_INIT_ENABLED));
    EXPECT_TRUE(effect->_paused);
    EXPECT_EQ(kEffectStart.position, effect->getLocal().position);
  }

  SearchFolders folders;
};

TEST_F(AddFXTest, TwoGadgetsReadTheFileOnceAndHangUnderOneSharedRoot) {
  eAddFX* first = makeFX("lamp1");
  // The file is gone before the second gadget begins, so its effect must come from what the first
  // load kept.
  std::filesystem::remove(folders.root() + "save/fx.ar");
  eAddFX* second = makeFX("lamp2");

  eEnvironment* root = eKindCast<eEnvironment>(scene->findChild(eString("eAddFX_ROOT_GROUP_NAME")));
  ASSERT_NE(nullptr, root) << "the shared root is an environment of the scene";
  int32_t roots = 0;
  // Counts how many of the scene's direct children are that root, so a second root made by the
  // second gadget would show.
  for (int32_t i = 0; i < scene->childCount(); ++i) roots += scene->childAt(i) == root;
  EXPECT_EQ(1, roots);
  ASSERT_EQ(2, root->childCount());
  EXPECT_NE(first->getEffect(), second->getEffect());
  for (eAddFX* fx : {first, second}) {
    ePivot* effect = fx->getEffect();
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(root, effect->getParent());
    EXPECT_STREQ("spark", effect->getName().c_str());
    // Each effect is expected to be rewound, to have lost the flare's collision box and its eProxy
    // nodes, and to hold the "puffCore" its proxy loaded instead.
    EXPECT_TRUE(effect->hasFlag(NF_CTRL_AS_CHANGE | NF_UPDATED));
    expectRewound(effect);
    EXPECT_EQ(nullptr, effect->findNodeByName(eString("flare"))->getALBox()) << "no collision";
    EXPECT_EQ(nullptr, findNode(effect, &eProxy::typeInfo));
    EXPECT_NE(nullptr, effect->findNodeByName(eString("puffCore"))) << "its proxies loaded";
  }

  // Ending one gadget with its owner takes its effect out of the shared root while the other
  // stays.
  first->end(first->_owner, nullptr);
  EXPECT_EQ(1, root->childCount()) << "an ended gadget takes its effect out";
}

TEST_F(AddFXTest, ARootNameHangsTheEffectBelowThatGroup) {
  eGroup* holder = new eGroup(eString("fxHolder"), scene);
  // rootName is a path from the scene, "/fxHolder"; with it given, no shared root group is made.
  eAddFX* fx = makeFX("lamp", "prop fx.fxArName = \"fx.ar\" prop fx.rootName = \"/fxHolder\"");
  EXPECT_EQ(holder, fx->getEffect()->getParent());
  EXPECT_EQ(nullptr, scene->findChild(eString("eAddFX_ROOT_GROUP_NAME")));
}

TEST_F(AddFXTest, PlayingStartsTheFirstTrackHereOrAtTheGivenPlace) {
  const eSRP there{eQuat{0, 0, 0.6f, 0.8f}, ePoint3(50, 60, 70), 2};
  const eSRP leftAt{eQuat::identity(), ePoint3(9, 9, 9), 1};
  const struct {
    const char* properties;
    bool placed;
  } cases[] = {
      {"prop fx.fxArName = \"fx.ar\"", true},
      {"prop fx.fxArName = \"fx.ar\" prop fx.applyPlaySRP = off", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.properties);
    eAddFX* fx = makeFX("lamp", c.properties);
    ePivot* effect = fx->getEffect();
    // how 0 plays through the attachAndPlay message, how 1 through playAt; beforehand another
    // track is started and the effect moved to leftAt, so the checks show play drops that state,
    // restarts at track 0 time 0, and leaves the effect enabled and unpaused.
    for (int32_t how = 0; how < 2; ++how) {
      // Somewhere else in another track first.
      effect->play(1, 0, 3);
      effect->setLocal(leftAt);
      if (how == 0)
        EXPECT_EQ(1, tell(fx, "attachAndPlay"));
      else
        fx->playAt(there);
      EXPECT_TRUE(effect->hasFlag(NF_ENABLED));
      EXPECT_FALSE(effect->_paused);
      ASSERT_EQ(1, effect->stateCount()) << "the other track is dropped";
      EXPECT_EQ(0, effect->newestState()->aID);
      EXPECT_EQ(0, effect->newestState()->time);
      // Of the four runs, only playAt with applyPlaySRP on moves the effect to there;
      // attachAndPlay, or playAt with it off, keeps leftAt.
      const bool moved = how == 1 && c.placed;
      const eSRP& expected = moved ? there : leftAt;
      EXPECT_EQ(expected.position, effect->getLocal().position) << how;
      EXPECT_EQ(expected.rotation, effect->getLocal().rotation) << how;
      EXPECT_EQ(expected.scale, effect->getLocal().scale) << how;
      if (moved) {
        // The world transform is set in the same call, not left for a later update.
        EXPECT_EQ(there.position, effect->getWorld().position) << "the world at once";
      }
    }
    // restartTarget rewinds a played effect: off, paused, back at the file's position.
    EXPECT_EQ(1, tell(fx, "restartTarget"));
    expectRewound(effect);

    // A restart rewinds a playing effect and keeps it off at the next one.
    tell(fx, "attachAndPlay");
    // NF_INIT_ENABLED is set by hand to show that restart clears it along with the current enable.
    effect->setFlag(NF_INIT_ENABLED);
    fx->restart();
    expectRewound(effect);
  }
}

TEST_F(AddFXTest, FatalErrorsNameTheMissingFileNameAndTheFileWithoutPivot) {
  // An empty property list leaves fxArName unset; the group-topped file then tests the missing
  // pivot.
  EXPECT_DEATH(makeFX("lamp", ""), " 'fxArName' must be initialized");
  writeEffectFiles(true);
  EXPECT_DEATH(makeFX("lamp"), "there must be ePivot inside 'fx\\.ar'");
}

}  // namespace

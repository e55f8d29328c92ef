/*
 * Tests the eBinoculars gadget. Its begin loads the archive named by its name property, renames
 * the pivot after the gadget and appends it as the last child of the scene's eOrtho2D layer. show,
 * retract and hide then drive the pivot's single track forward, backward or off. SetUp saves three
 * overlay archives into a test media folder and builds a scene whose 2D layer is "OrthoNode".
 * TearDown ends the actor, drops the scene, clears the cache, restores the previous current scene
 * and leaves the folders.
 */
#include <gtest/gtest.h>

#include <string>

#include "anim/AnimState.h"
#include "anim/Track.h"
#include "core/io/Archive.h"
#include "core/lang/Ref.h"
#include "game/camera/Binoculars.h"
#include "hud/Ortho2D.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/Pivot.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tests/support/search_folders.h"

namespace {

// A pivot with the track "open" over 0..10 (unless bare) and a plane
// "glass" that collides.
eRef<ePivot> binocOverlay(const char* name, bool bare = false) {
  eRef<ePivot> pivot = new ePivot(eString(name), nullptr);
  // The bare variant has no track, which begin refuses with "One anim track required".
  if (!bare) pivot->addTrack(new eTrack(eString("open"), 0, 10, LT_SINGLE));
  egeo::Plane* glass = new egeo::Plane(eString("glass"), pivot, new eMaterial(nullptr), 50, 50, false, 1, 2);
  // Collision is switched on here so the test can see that begin turns it off.
  glass->_noCollide = 0;
  return pivot;
}

// The overlay files in a media folder of their own and a scene with its 2D layer.
class BinocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folders.enter("binoc", "save/", "media/"));
    {
      eKeepCurrentScene keep;
      ASSERT_TRUE(eArchive::saveObject("mask.ar", binocOverlay("mask"), kSceneFileVersion, false));
      ASSERT_TRUE(eArchive::saveObject("bare.ar", binocOverlay("bare", true), kSceneFileVersion, false));
      eRef<eGroup> group = new eGroup(eString("plain"), nullptr);
      // A plain group, not a pivot: without a name property the gadget loads binoculars.ar and
      // dies.
      ASSERT_TRUE(eArchive::saveObject("binoculars.ar", group, kSceneFileVersion, false));
    }
    scene = new eScene;
    layer = new eOrtho2D;
    layer->setName(eString("OrthoNode"));
    scene->attachChild(layer, -1);
  }
  void TearDown() override {
    // The actor is ended before the scene reference is dropped.
    if (actor) actor->end();
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
    folders.leave();
  }
  eBinoculars* makeBinoculars(const std::string& properties) {
    actor = new Actor(eString("hero"), scene.get());
    const std::string script =
        "?actor Hero {\n  gadget eBinoculars bino\n  " + properties + "\n  default state Idle { }\n}\n";
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    // The script declares an eBinoculars gadget called bino, with the test's property lines
    // inserted into the actor.
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    eBinoculars* b = static_cast<eBinoculars*>(actor->findGadget(&eBinoculars::typeInfo));
    // As the level's restart leaves it: hidden.
    if (b->_overlay) b->restart();
    return b;
  }
  // One scene step of the overlay as the scene runs it, then the gadget's update.
  void stepOverlay(eBinoculars* b, float dt) {
    // The overlay's time advances first, and the gadget then reacts to it, for example by pausing
    // at the track's end.
    b->_overlay->update(nullptr, dt, 0, nullptr, false);
    b->update(*b->_overlay);
  }

  eScene* previous = eScene::getCurrent();
  SearchFolders folders;
  eRef<eScene> scene;
  eOrtho2D* layer = nullptr;
  Actor* actor = nullptr;
};

TEST_F(BinocTest, BeginHangsTheNamedFileLastInThe2DLayer) {
  // A child added beforehand shows that the overlay is appended after existing children.
  eNode* first = new eNode(eString("first"), layer);
  eBinoculars* b = makeBinoculars("prop bino.name = \"mask\"");
  EXPECT_STREQ("mask", b->name.c_str());
  ePivot* overlay = b->_overlay;
  ASSERT_TRUE(overlay);
  ASSERT_EQ(2, layer->childCount());
  EXPECT_EQ(first, layer->childAt(0));
  EXPECT_EQ(overlay, layer->childAt(1));
  EXPECT_STREQ("bino", overlay->getName().c_str()) << "named after the gadget";
  eTriMesh* glass = eKindCast<eTriMesh>(overlay->findNodeByName(eString("glass")));
  ASSERT_TRUE(glass);
  EXPECT_FALSE(glass->hasCollision());
  // begin also gives the overlay's material the TWO_SIDED flag.
  EXPECT_TRUE(glass->getMaterial()->_flags & eMaterial::TWO_SIDED);

  b->end(actor, nullptr);
  // end detaches the overlay and clears the gadget's pointer.
  EXPECT_FALSE(b->_overlay);
  EXPECT_EQ(1, layer->childCount());
}

TEST_F(BinocTest, TheOverlayPlaysOpenToItsLastFrameAndClosedToItsFirst) {
  eBinoculars* b = makeBinoculars("prop bino.name = \"mask\"");
  ePivot* overlay = b->_overlay;
  b->show();
  constexpr uint32_t kShown = NF_ENABLED | NF_UPDATED | NF_VISIBLE;
  EXPECT_EQ(kShown, overlay->getFlags() & kShown);
  EXPECT_EQ(1, overlay->getRate());
  const struct {
    float time;
    bool paused;
  } forward[] = {{4, false}, {8, false}, {12, true}, {12, true}};
  for (const auto& f : forward) {
    stepOverlay(b, 4);
    EXPECT_EQ(f.time, overlay->newestState()->time);
    EXPECT_EQ(f.paused, overlay->_paused);
  }
  EXPECT_EQ(10, overlay->newestState()->citt) << "held on the last frame";

  b->retract();
  // retract sets the rate to -1 and unpauses, so time runs 8, 4, 0 and pauses at -4.
  EXPECT_EQ(-1, overlay->getRate());
  EXPECT_FALSE(overlay->_paused);
  const struct {
    float time;
    bool paused;
  } backward[] = {{8, false}, {4, false}, {0, false}, {-4, true}, {-4, true}};
  for (const auto& f : backward) {
    stepOverlay(b, 4);
    EXPECT_EQ(f.time, overlay->newestState()->time);
    EXPECT_EQ(f.paused, overlay->_paused);
  }

  // Shown again while still enabled: it goes on from where it stands.
  b->show();
  stepOverlay(b, 4);
  // From -4 one forward step of 4 gives 0, so show restored rate 1 without rewinding.
  EXPECT_EQ(0, overlay->newestState()->time);

  overlay->setFlags(overlay->getFlags() | NF_INIT_ENABLED);
  b->hide();
  // hide clears the enabled, updated and visible flags and also NF_INIT_ENABLED.
  EXPECT_EQ(0u, overlay->getFlags() & (kShown | NF_INIT_ENABLED));
  // Shown after hiding: the track starts again from its beginning.
  b->show();
  EXPECT_EQ(0, overlay->newestState()->time);
  // Showing after a hide leaves a single animation state at time 0.
  EXPECT_EQ(1, overlay->stateCount());
  b->restart();
  EXPECT_EQ(0u, overlay->getFlags() & kShown);
}

TEST_F(BinocTest, BeginNeedsAnAnimatedPivotAndA2DLayer) {
  EXPECT_DEATH(makeBinoculars(""), "binoculars\\.ar is not an ePivot\\.");
  EXPECT_DEATH(makeBinoculars("prop bino.name = \"missing\""), "no target\\.");
  EXPECT_DEATH(makeBinoculars("prop bino.name = \"bare\""), "One anim track required\\.");
  // Without the 2D layer in the scene, begin is fatal.
  layer->detachFromParent();
  EXPECT_DEATH(makeBinoculars("prop bino.name = \"mask\""), "eOrtho2D required\\.");
}

}  // namespace

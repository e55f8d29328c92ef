// The sky manager: the sky actor must sit right under the scene; it becomes
// the scene's first child, inside a depthless group when it has a far
// distance of its own (children back to front, opaque pass, never culled),
// collides with nothing, and follows the observer after every scene update.
#include "particle/SkyManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "jix/Actor.h"
#include "particle/Depthless.h"
#include "render/Observer.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tests/support/death_output.h"

namespace {

class SkyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedObserverHook = getApplicationObserver;
    scene = new eScene;
    eScene::setCurrent(scene);
    getApplicationObserver = [] { return skyObserver; };
  }
  void TearDown() override {
    if (sky->_owner) sky->end(actor, nullptr);
    skyObserver = nullptr;
    getApplicationObserver = savedObserverHook;
    scene = nullptr;
    eScene::setCurrent(previous);
  }
  // The sky actor with three layers under it (the last two named to sort
  // the other way round) after a node "first", under parent.
  Actor* makeSky(eGroup* parent) {
    new eTransform(eString("first"), parent);
    actor = new Actor(eString("niebo"), parent);
    for (const char* name : {"layer b", "sun / sun", "layer a"}) {
      eTransform* layer = new eTransform(eString(name), actor);
      new egeo::Plane(eString((std::string(name) + " mesh").c_str()), layer, nullptr, 10, 10, false, 1, 2);
    }
    actor->_children[0]->_flags |= NF_PASS2;
    actor->_children[0]->_flags &= ~NF_PASS1;
    actor->_flags |= NF_UPDATED | NF_ENABLED;
    return actor;
  }
  static std::vector<std::string> childNames(eGroup* group) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < group->childCount(); ++i) names.push_back(group->childAt(i)->getName().c_str());
    return names;
  }

  static inline eObserver* skyObserver = nullptr;
  eScene* previous = eScene::getCurrent();
  eObserver* (*savedObserverHook)() = nullptr;
  eRef<eScene> scene;
  eRef<eSkyManager> sky = new eSkyManager;
  Actor* actor = nullptr;
};
using SkyDeathTest = SkyTest;

TEST_F(SkyDeathTest, ASkyBelowAGroupStopsWithTheParentsAndScenesAddresses) {
  EXPECT_DEATH(
      {
        prepareToDie();
        eTransform* holder = new eTransform(eString("holder"), scene);
        sky->begin(makeSky(holder), nullptr);
      },
      "Parent transform must be scene\\.\n    -   parent trasnform of actor:           0x[0-9a-f]+ "
      "Scene Root::holder\\.\n    -   eApplication::current\\(\\)->getScene\\(\\): \\(nil\\) <none>\\.\n    -   "
      "eScene::current\\(\\)->getScene\\(\\):       0x[0-9a-f]+ Scene Root\\.");
}

TEST_F(SkyTest, WithoutAFarDistanceTheSkyOnlyBecomesTheFirstChild) {
  makeSky(scene);
  sky->begin(actor, nullptr);
  EXPECT_EQ(std::vector<std::string>({"niebo", "first"}), childNames(scene));
  EXPECT_EQ(std::vector<std::string>({"layer b", "sun / sun", "layer a"}), childNames(actor));
  EXPECT_TRUE(actor->_children[0]->_flags & NF_PASS2) << "passes unchanged";
  EXPECT_FALSE(actor->_flags & NF_UPDATED) << "the scene's own update skips the sky";
  EXPECT_EQ(sky.get(), scene->_postUpdateCallbacks[0]);
  sky->end(actor, nullptr);
  EXPECT_EQ(0, scene->_postUpdateCallbacks.count);
  EXPECT_FALSE(sky->_registered);
}

// A hero landing on the floor of a sky that follows the camera would ride
// it faster every frame; its floor under every void would hide the void.
TEST_F(SkyTest, TheSkyCollidesWithNothing) {
  makeSky(scene);
  std::vector<eNode*> nodes{actor};
  for (int32_t i = 0; i < actor->childCount(); ++i) {
    eGroup* layer = eKindCast<eGroup>(actor->childAt(i));
    nodes.push_back(layer->childAt(0));
    new eALBox(nodes.back(), eBox3{{-10, -10, -1}, {10, 10, 1}});
  }
  sky->_altDepthFar = 50000;
  sky->begin(actor, nullptr);
  for (const eNode* node : nodes) {
    SCOPED_TRACE(node->getName().c_str());
    EXPECT_EQ(255, node->_noCollide);
    EXPECT_EQ(nullptr, node->getALBox());
  }
}

TEST_F(SkyTest, AFarDistanceMovesTheSkyIntoADepthlessGroupDrawnBackToFront) {
  makeSky(scene);
  sky->_altDepthFar = 50000;
  sky->_inheritObserverPos = false;
  sky->begin(actor, nullptr);
  eDepthless* group = eKindCast<eDepthless>(scene->childAt(0));
  ASSERT_TRUE(group);
  EXPECT_EQ(50000, group->_farDistance);
  EXPECT_EQ(actor, group->childAt(0));
  EXPECT_EQ(std::vector<std::string>({"niebo_warstwa01 / sun", "layer b", "layer a"}), childNames(actor))
      << "descending byte order after the rename";
  for (int32_t i = 0; i < actor->childCount(); ++i) {
    eGroup* layer = eKindCast<eGroup>(actor->childAt(i));
    EXPECT_EQ(NF_PASS1, layer->_flags & NF_PASS_MASK) << i;
    eTriMesh* mesh = eKindCast<eTriMesh>(layer->childAt(0));
    EXPECT_EQ(1e9f, mesh->_sphere.radius);
    EXPECT_EQ(ePoint3(0, 0, 0), mesh->_sphere.centre);
    EXPECT_EQ(ePoint3(-1e9f, -1e9f, -1e9f), mesh->getBox().min) << "kept, not recomputed";
    EXPECT_EQ(ePoint3(1e9f, 1e9f, 1e9f), mesh->_box.max);
    EXPECT_EQ(NF_STATIC_BOUND | NF_BOX_FIXED, mesh->_flags & (NF_STATIC_BOUND | NF_BOX_FIXED));
  }
  EXPECT_TRUE(actor->_flags & NF_UPDATED) << "it keeps its place: updated with the scene";
  EXPECT_EQ(0, scene->_postUpdateCallbacks.count);

  // Begun again (a group is no parent transform): the same group, no second one.
  sky->end(actor, nullptr);
  sky->begin(actor, nullptr);
  EXPECT_EQ(group, actor->_parent);
  EXPECT_EQ(group, scene->childAt(0));
  EXPECT_FALSE(eKindCast<eDepthless>(scene->childAt(1)));
}

TEST_F(SkyTest, TheSkyFollowsTheObserverAfterEachUpdate) {
  eRef<eObserver> observer = new eObserver;
  skyObserver = observer;
  observer->_local.position = ePoint3(100, 200, 300);
  observer->setAngles(-30, 90);  // looking up, to -x
  makeSky(scene);
  actor->_local.position = ePoint3(0, 0, -40);
  sky->_offset = 10;
  sky->begin(actor, nullptr);
  scene->update(1, 1);
  const ePoint3 forward = observer->_forward;
  EXPECT_NEAR(100 + 10 * forward.x, actor->_local.position.x, 1e-3f);
  EXPECT_NEAR(200 + 10 * forward.y, actor->_local.position.y, 1e-3f);
  EXPECT_NEAR(300 + 5, actor->_local.position.z, 1e-3f) << "sin 30 degrees of the offset";
  EXPECT_EQ(actor->_local.position, actor->_world.position) << "updated after it was placed";

  // Held level: the horizontal part of the view, normalised, and its own height.
  sky->_allowZMovement = false;
  scene->update(1, 2);
  const float across = std::sqrt(forward.x * forward.x + forward.y * forward.y);
  EXPECT_NEAR(100 + 10 * forward.x / across, actor->_local.position.x, 1e-3f);
  EXPECT_NEAR(200 + 10 * forward.y / across, actor->_local.position.y, 1e-3f);
  EXPECT_NEAR(305, actor->_local.position.z, 1e-3f);
}

}  // namespace

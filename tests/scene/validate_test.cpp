/*
 * Tests validateEverything on small trees under a pivot root. The tests check which nodes it
 * leaves with NF_UPDATED, how it bakes constant controllers into the local transform, how it puts
 * pivots at their initial SRP, and how it fits eALBox collision boxes to world boxes. make builds
 * a named node and attaches it last, transform also sets its local position, and boxed attaches a
 * ±50 collision box so a test can tell whether the pass rewrote it. The zone test swaps
 * theZoneHooks and restores them after the pass.
 */
#include "scene/ValidateEverything.h"

#include <gtest/gtest.h>

#include "anim/Ctrl.h"
#include "collision/ALBox.h"
#include "render/Light.h"
#include "render/Observer.h"
#include "scene/Billboard.h"
#include "scene/Geometry.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/ShapeNodes.h"
#include "scene/XRef.h"
#include "scene/ZoneHooks.h"

namespace {

class SRPCtrl : public eCtrl<eSRP> {
 public:
  // Returns a fixed SRP. animated tells the pass whether to bake the value or keep the controller.
  explicit SRPCtrl(bool animated, ePoint3 position = {0, 0, 0}) : animated(animated) { value.position = position; }
  eSRP evaluate(float) const override { return value; }
  using eCtrl<eSRP>::evaluate;
  bool isAnimated() const override { return animated; }

  bool animated;
  eSRP value = eSRP::identity();
};

class FloatCtrl : public eCtrl<float> {
 public:
  // This controller is a constant alpha controller whose presence alone gives the pass a reason to
  // update its node.
  float evaluate(float) const override { return 1; }
  using eCtrl<float>::evaluate;
};

template <class T>
T* make(const char* name, eGroup* parent) {
  T* node = new T;
  node->setName(eString(name));
  // An index of -1 attaches the node after any existing children.
  if (parent) parent->attachChild(node, -1);
  return node;
}

eTransform* transform(const char* name, eGroup* parent, ePoint3 position = {0, 0, 0}) {
  eTransform* t = make<eTransform>(name, parent);
  eSRP local = eSRP::identity();
  local.position = position;
  t->setLocal(local);
  return t;
}

bool updated(const eNode* node) { return (node->getFlags() & NF_UPDATED) != 0; }

struct Validation : ::testing::Test {
  // Each test gets a fresh root pivot, which the pass always leaves updated.
  eRef<ePivot> root = make<ePivot>("root", nullptr);
};

TEST_F(Validation, ConstantControllersAreBakedAnimatedOnesKeepTheirNodesUpdated) {
  eTransform* still = transform("still", root);
  still->setSRPCtrl(new SRPCtrl(false, {1, 2, 3}));
  eTransform* inner = transform("inner", still, {0, 0, 1});
  eTransform* moving = transform("moving", root);
  eRef<SRPCtrl> animation = new SRPCtrl(true, {7, 7, 7});
  moving->setSRPCtrl(animation);
  eTransform* rider = transform("rider", moving);
  eGroup* idle = make<eGroup>("idle", moving);

  validateEverything(root);

  // The constant controller is removed and its (1, 2, 3) becomes the local position. inner's world
  // is (1, 2, 3) + (0, 0, 1) = (1, 2, 4), _prevWorld matches it, and neither node needs updating.
  EXPECT_EQ(still->getSRPCtrl(), nullptr);
  EXPECT_EQ(still->getLocal().position, ePoint3(1, 2, 3));
  EXPECT_EQ(inner->getWorld().position, ePoint3(1, 2, 4));
  EXPECT_EQ(inner->getPrevWorld().position, ePoint3(1, 2, 4));
  EXPECT_FALSE(updated(still));
  EXPECT_FALSE(updated(inner));

  EXPECT_EQ(moving->getSRPCtrl(), animation.get());
  // The animated controller is kept and not evaluated, so the local position stays at the origin.
  EXPECT_EQ(moving->getLocal().position, ePoint3(0, 0, 0));
  EXPECT_TRUE(updated(moving));
  EXPECT_TRUE(updated(rider));  // transforms below a moving one follow it
  EXPECT_FALSE(updated(idle));  // a plain group is not made to follow
  EXPECT_TRUE(updated(root));
}

TEST_F(Validation, GroupsAreUpdatedOnlyForAReason) {
  eGroup* plain = make<eGroup>("plain", root);
  make<eGroup>("empty", plain);
  eGroup* faded = make<eGroup>("faded", root);
  faded->setAlphaCtrl(new FloatCtrl);
  eRef<eGroup> held = make<eGroup>("held", root);
  eGroup* odd = make<eGroup>("odd", root);
  eNode* unknown = make<eNode>("unknown", odd);

  validateEverything(root);

  EXPECT_FALSE(updated(plain));
  EXPECT_TRUE(updated(faded));
  // held differs from plain only in the extra eRef the test keeps on it.
  EXPECT_TRUE(updated(held));
  EXPECT_TRUE(updated(unknown));  // a class the pass does not know is updated
  // odd is updated because its child is.
  EXPECT_TRUE(updated(odd));
}

TEST_F(Validation, PivotsButTheRootTakeTheirRestartTransformAndAreUpdated) {
  eTransform* base = transform("base", root, {1, 0, 0});
  eSRP start = eSRP::identity();
  start.position = {5, 0, 0};
  eSRP elsewhere = eSRP::identity();
  elsewhere.position = {9, 9, 9};
  const struct {
    bool inherits;
    float worldX;
  } cases[] = {{true, 6}, {false, 5}};
  for (const auto& c : cases) {
    ePivot* pivot = make<ePivot>("pivot", base);
    if (!c.inherits) pivot->clearFlag(NF_SRP_INHERITANCE);
    pivot->setInitialSRP(start);
    pivot->setLocal(elsewhere);
    eRef<eALBox> box = new eALBox;
    box->setBox({-1, -1, -1}, {1, 1, 1});
    pivot->setALBox(box);

    validateEverything(root);

    // The pass replaces the local elsewhere with the initial SRP (5, 0, 0). With inheritance,
    // base's (1, 0, 0) gives a world x of 6, and without it the world x is 5. The unit box is
    // refitted around that world position.
    EXPECT_EQ(pivot->getLocal().position, ePoint3(5, 0, 0));
    EXPECT_EQ(pivot->getWorld().position, ePoint3(c.worldX, 0, 0));
    EXPECT_EQ(box->getMin(), ePoint3(c.worldX - 1, -1, -1));
    EXPECT_TRUE(updated(pivot));
    EXPECT_TRUE(updated(base));
    // The pivot is detached so the next case validates a tree holding only its own pivot.
    base->detachChild(pivot);
  }
}

TEST_F(Validation, UnresolvedProxiesOtherThanTheHerosAreUpdatedWithTheirSubtree) {
  const struct {
    int32_t category;
    bool loaded;
    bool expected;
  } cases[] = {
      {eProxy::OBJECT, false, true},
      {eProxy::HERO, false, false},
      {eProxy::OBJECT, true, false},
  };
  for (const auto& c : cases) {
    eProxy* proxy = make<eProxy>("proxy", root);
    proxy->_category = c.category;
    eTransform* held = transform("held", proxy);
    if (c.loaded) proxy->setFlag(eProxy::NF_PROXY_LOADED);

    validateEverything(root);

    // Only an unresolved proxy outside the hero category is updated, and its child follows it.
    EXPECT_EQ(updated(proxy), c.expected) << c.category << c.loaded;
    EXPECT_EQ(updated(held), c.expected) << c.category << c.loaded;
    root->detachChild(proxy);
  }
}

// Geometry with a collision box, its stored box given (or left to compute).
template <class T = eGeometry>
T* boxed(const char* name, eGroup* parent, const eBox3* box) {
  T* g = make<T>(name, parent);
  if (box) g->setBox(*box);
  eRef<eALBox> albox = new eALBox;
  albox->setBox({-50, -50, -50}, {50, 50, 50});
  g->setALBox(albox);
  return g;
}

TEST_F(Validation, CollisionBoxesFitTheWorldBoxAndFollowMovingAncestors) {
  const eBox3 unit{{-1, -1, -1}, {1, 1, 1}};
  eTransform* still = transform("still", root, {10, 0, 0});
  eGeometry* ground = boxed("ground", still, &unit);
  eGeometry* plain = make<eGeometry>("plain", still);
  eGeometry* broken = boxed("broken", still, nullptr);  // computes an invalid box
  eTransform* moving = transform("moving", root);
  moving->setSRPCtrl(new SRPCtrl(true));
  eGeometry* carried = boxed("carried", moving, &unit);
  eGeometry* decor = make<eGeometry>("decor", moving);

  validateEverything(root);

  // ground's unit box, moved by still's (10, 0, 0), gives a collision box from (9, -1, -1) to (11,
  // 1, 1).
  EXPECT_EQ(ground->getALBox()->getMin(), ePoint3(9, -1, -1));
  EXPECT_EQ(ground->getALBox()->getMax(), ePoint3(11, 1, 1));
  EXPECT_EQ(broken->getALBox()->getMin(), ePoint3(-50, -50, -50));  // left as it was
  EXPECT_FALSE(updated(ground));
  EXPECT_FALSE(updated(plain));
  EXPECT_FALSE(updated(still));
  // A box under a moving ancestor must follow it, so carried is updated. decor has no collision
  // box and is not.
  EXPECT_TRUE(updated(carried));
  EXPECT_FALSE(updated(decor));
}

TEST_F(Validation, CylindersRecomputeTheirBox) {
  const eBox3 stale{{-9, -9, -9}, {9, 9, 9}};
  eCylNode* cylinder = boxed<eCylNode>("cylinder", root, &stale);
  cylinder->_radius = 1;
  cylinder->_height = 2;
  validateEverything(root);
  // A radius of 1 and a height of 2 give a box from -1 to 1 in x and y and from 0 to 2 in z, which
  // replaces the stale ±9 box.
  EXPECT_EQ(cylinder->getALBox()->getMin(), ePoint3(-1, -1, 0));
  EXPECT_EQ(cylinder->getALBox()->getMax(), ePoint3(1, 1, 2));
}

TEST_F(Validation, BillboardsTurningAboutZAreUpdated) {
  eBillboard* turning = make<eBillboard>("turning", root);
  eBillboard* facing = make<eBillboard>("facing", root);
  facing->_full = 1;
  validateEverything(root);
  // A billboard left at _full 0 turns about z and is updated. With _full set to 1 it is not.
  EXPECT_TRUE(updated(turning));
  EXPECT_FALSE(updated(facing));
}

// The viewpoint moves every frame: it and everything under it stay updated.
TEST_F(Validation, ObserversAreUpdatedWithTheirSubtree) {
  eObserver* observer = make<eObserver>("observer", root);
  eTransform* mounted = transform("mounted", observer);
  eTransform* still = transform("still", root);
  validateEverything(root);
  EXPECT_TRUE(updated(observer));
  EXPECT_TRUE(updated(mounted));
  EXPECT_FALSE(updated(still));
}

TEST_F(Validation, LightsAreUpdatedOnlyWhenFading) {
  eLight* lamp = make<eDirectionalLight>("lamp", root);
  eLight* flicker = make<eOmniLight>("flicker", root);
  flicker->setAlphaCtrl(new FloatCtrl);
  validateEverything(root);
  EXPECT_FALSE(updated(lamp));
  // Only the light with an alpha controller is updated.
  EXPECT_TRUE(updated(flicker));
}

TEST_F(Validation, ExternalScenesAreValidatedOnTheirOwn) {
  eXRefManager* manager = make<eXRefManager>("manager", root);
  eRef<eXRefTarget> target = new eXRefTarget;
  eRef<ePivot> external = make<ePivot>("external", nullptr);
  external->clearFlag(NF_UPDATED);
  ePivot* part = make<ePivot>("part", external);
  eGroup* still = make<eGroup>("still", external);
  target->_root = external.get();
  manager->_targets.append(target);
  eXRefProxy* shown = make<eXRefProxy>("shown", root);
  eRef<eXRefProxy> held = make<eXRefProxy>("held", root);

  validateEverything(root);

  EXPECT_FALSE(updated(manager));
  // The target's root is updated even though its flag was cleared, along with its pivot but not
  // its plain group. The manager and the proxy without an extra eRef stay not updated.
  EXPECT_TRUE(updated(external));  // the root of its own validation
  EXPECT_TRUE(updated(part));
  EXPECT_FALSE(updated(still));
  EXPECT_FALSE(updated(shown));
  EXPECT_TRUE(updated(held));
}

// A box trigger zone as the collision subsystem would provide it.
class BoxZone : public eNode {
  E_DECLARE_CLASS(BoxZone);

 public:
  // The box spans ±1, ±2 and ±3 around the node's origin.
  eBox3 box{{-1, -2, -3}, {1, 2, 3}};
};
E_DEFINE_CLASS(BoxZone, "BoxZone", 0x7E570102, &eNode::typeInfo, abstract, noHandler)

TEST_F(Validation, BoxZonesGetTheirBoxInWorldSpace) {
  // The hooks are restored after the pass, so other tests see the original hooks.
  const eZoneHooks saved = theZoneHooks;
  theZoneHooks.isBoxZone = [](const eNode* n) { return n->isKindOf(&BoxZone::typeInfo); };
  theZoneHooks.getBox = [](eNode* n) { return static_cast<BoxZone*>(n)->box; };
  eTransform* place = transform("place", root, {10, 0, 0});
  BoxZone* zone = make<BoxZone>("zone", place);
  eRef<eALBox> sensor = new eALBox;
  zone->setALBox(sensor);

  validateEverything(root);
  theZoneHooks = saved;

  // The zone's box moved by place's (10, 0, 0) gives a sensor box from (9, -2, -3) to (11, 2, 3).
  EXPECT_EQ(sensor->getMin(), ePoint3(9, -2, -3));
  EXPECT_EQ(sensor->getMax(), ePoint3(11, 2, 3));
  EXPECT_TRUE(updated(zone));
}

}  // namespace

/*
 * Checks how convertProxyToPX_OCC folds the loaded proxies of one file into a multi-transform,
 * group by group, and how each instance gets a colour. The helper builds proxies by hand, already
 * placed and optionally flagged loaded, and each one holds an object group. The fixture saves the
 * level-prep hooks and the random seed in SetUp and restores them in TearDown, so the fake
 * vertical trace and the fixed seed do not leak into other tests.
 */
#include "scene/ProxyInstancing.h"

#include <gtest/gtest.h>

#include <vector>

#include "collision/ALBox.h"
#include "core/math/Matrix4.h"
#include "core/math/Random.h"
#include "scene/LevelPrep.h"
#include "scene/MultiTransform.h"
#include "scene/Proxy.h"
#include "scene/TriMesh.h"
#include "scene_support.h"

namespace {

// Sets both the local transform and _world directly, because no update runs before the conversion.
// The name comes from x, so x = 1 gives "px1" and its object group "object of px1".
eProxy* proxy(eGroup* parent, const char* file, float x, bool loaded = true) {
  eProxy* p = new eProxy;
  p->setName(eString::format("px%g", x));
  p->_fileName = eString(file);
  p->_category = eProxy::OBJECT;
  eSRP local = eSRP::identity();
  local.position = {x, 0, 0};
  p->setLocal(local);
  p->_world = local;
  new eGroup(eString::format("object of px%g", x), p);
  if (loaded) p->setFlag(eProxy::NF_PROXY_LOADED);
  parent->attachChild(p, -1);
  return p;
}

std::vector<std::string> instanceChildNames(const eGroup* g) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < g->childCount(); ++i) out.push_back(g->childAt(i)->getName().c_str());
  return out;
}

class ProxyInstancing : public SceneTest {
 protected:
  void SetUp() override {
    _savedHooks = theLevelPrepHooks;
    _savedSeed = g_randomSeed;
  }
  void TearDown() override {
    theLevelPrepHooks = _savedHooks;
    g_randomSeed = _savedSeed;
    SceneTest::TearDown();
  }

  eRef<eScene> scene = new eScene;
  eRef<eALBox> query = new eALBox;
  eLevelPrepHooks _savedHooks;
  uint32_t _savedSeed = 0;
};

TEST_F(ProxyInstancing, LoadedProxiesOfAGroupBecomeOneMultiTransform) {
  eGroup* yard = new eGroup(eString("yard"), scene);
  new eNode(eString("fence"), yard);
  proxy(yard, "barrel.ar", 1);
  new eNode(eString("well"), yard);
  proxy(yard, "barrel.ar", 2);
  proxy(yard, "Barrel.ar", 9);  // letter case differs: not matched
  proxy(yard, "barrel.ar", 3);
  eGroup* shed = new eGroup(eString("shed"), scene);
  proxy(shed, "barrel.ar", 4);

  convertProxyToPX_OCC(scene, query, "barrel.ar");

  // The multi-transform takes the place of the first match, px1, and the later matches px2 and px3
  // leave the group. px9 stays because its file name differs in letter case.
  EXPECT_EQ(instanceChildNames(yard), (std::vector<std::string>{"fence", "MX-barrel.ar/1", "well", "px9"}));
  auto* mx = eKindCast<eMultiTransform>(yard->childAt(1));
  ASSERT_NE(mx, nullptr);
  // Only the first proxy's object is kept, as the geometry that all instances share.
  EXPECT_EQ(instanceChildNames(mx), std::vector<std::string>{"object of px1"});
  ASSERT_EQ(mx->_instances.count, 3);
  for (int32_t i = 0; i < 3; ++i) {
    eMatrix4 m = mx->_instances[i];
    // Instances follow the order of the proxies, so instance i sits at x = i + 1.
    EXPECT_EQ(m.transformPoint({0, 0, 0}), ePoint3(float(i + 1), 0, 0)) << i;
  }
  // The suffix counts conversions across the scene: the yard made /1, so the shed's
  // multi-transform becomes /2.
  EXPECT_EQ(instanceChildNames(shed), std::vector<std::string>{"MX-barrel.ar/2"});
}

TEST_F(ProxyInstancing, AnUnloadedMatchKeepsItsGroupButNotItsSubgroups) {
  eGroup* yard = new eGroup(eString("yard"), scene);
  proxy(yard, "barrel.ar", 1);
  proxy(yard, "barrel.ar", 2, false);
  eGroup* corner = new eGroup(eString("corner"), yard);
  proxy(corner, "barrel.ar", 3);

  convertProxyToPX_OCC(scene, query, "barrel.ar");

  // px2 is not flagged loaded, so the yard is left as it was, px1 included.
  EXPECT_EQ(instanceChildNames(yard), (std::vector<std::string>{"px1", "px2", "corner"}));
  // The subgroup is judged on its own proxies. It is numbered /1 because no group was converted
  // before it.
  EXPECT_EQ(instanceChildNames(corner), std::vector<std::string>{"MX-barrel.ar/1"});
}

// A mesh of one triangle with the given vertex colour, at the origin.
eTriMesh* groundMesh(eGroup* parent, bool coloured) {
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString("ground"));
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | (coloured ? uint32_t(eGeoSet::HAS_COLORS) : 0u));
  set->setVertexCount(3);
  const ePoint4 corners[3] = {{-10, -10, 0, 1}, {10, -10, 0, 1}, {0, 10, 0, 1}};
  for (int32_t i = 0; i < 3; ++i) {
    set->_positions[0]->data[i] = corners[i];
    if (coloured) set->_colors->data[i] = {0.5f, 0.5f, 0.5f, 1};
  }
  mesh->setGeoSet(set);
  parent->attachChild(mesh, -1);
  return mesh;
}

struct Trace {
  ePoint3 from, to;
  float reference = 0;
  eGroundHit ground, ceiling;
};
Trace g_trace;

// Replaces the vertical trace hook: it records the segment and reference height it was given and
// returns the hits preset in g_trace.
void fakeTrace(eALBox*, const ePoint3& from, const ePoint3& to, float reference, eGroundHit& ground,
               eGroundHit& ceiling) {
  g_trace.from = from;
  g_trace.to = to;
  g_trace.reference = reference;
  ground = g_trace.ground;
  ceiling = g_trace.ceiling;
}

TEST_F(ProxyInstancing, InstancesAreShadedByTheGroundOrTheCeiling) {
  theLevelPrepHooks.traceVertical = fakeTrace;
  eTriMesh* grey = groundMesh(scene, true);
  eTriMesh* bare = groundMesh(scene, false);
  // A coloured ground mesh gives its colour. The ceiling counts only when there is no ground. A
  // ground without vertex colours, like no hit at all, gives white even with a coloured ceiling
  // above it.
  const struct {
    eGroundHit ground, ceiling;
    uint32_t colour;
  } cases[] = {
      {{grey, 0, {0, 0, 0}}, {}, 0x7A7A7A},                // first draw of the generator
      {{}, {grey, 0x40000000, {0, 0, 0}}, 0x7A7A7A},       // no ground: the ceiling
      {{bare, 0, {0, 0, 0}}, {grey, 0, {0, 0, 0}}, 0xFFFFFF},  // ground without vertex colours
      {{}, {}, 0xFFFFFF},                                  // nothing under or over it
  };
  for (const auto& c : cases) {
    // The seed is reset for every case, so the generator's first draw, which the coloured cases
    // depend on, is the same each time.
    g_randomSeed = 18;
    g_trace.ground = c.ground;
    g_trace.ceiling = c.ceiling;
    // Each case gets a fresh yard, detached at the end, so each conversion sees one proxy and its
    // multi-transform is child 0.
    eGroup* yard = new eGroup(eString("yard"), scene);
    eProxy* p = proxy(yard, "barrel.ar", 1);
    p->_world.position = {1, 2, 3};
    convertProxyToPX_OCC(scene, query, "barrel.ar");
    auto* mx = eKindCast<eMultiTransform>(yard->childAt(0));
    ASSERT_NE(mx, nullptr);
    EXPECT_EQ(mx->getInstanceColor(0), c.colour);
    // The trace is taken from _world (1, 2, 3), not from the local (1, 0, 0). It runs 500 below to
    // 500 above the instance, with the reference 100 above: 3 - 500 = -497, 3 + 500 = 503, 3 + 100
    // = 103.
    EXPECT_EQ(g_trace.from, ePoint3(1, 2, -497));
    EXPECT_EQ(g_trace.to, ePoint3(1, 2, 503));
    EXPECT_EQ(g_trace.reference, 103);
    scene->detachChild(yard);
  }
}

}  // namespace

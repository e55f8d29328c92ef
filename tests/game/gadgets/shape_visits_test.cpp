// One query over several shapes: the thrown object's contact query keeps a
// contact an earlier shape made when a later one misses, and the water
// bullet's sweep keeps its hit and tells a destroyable cylinder node it met
// to "destroy" itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/gadgets/ContactIsect.h"
#include "game/gadgets/WaterBullet.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "tests/collision/query_gadget_double.h"
#include "tests/game/gadgets/throw_fixture.h"

namespace {

// A cylinder node of radius 20 and height 100 that notes what it is told.
class VisitedPost : public eCylNode {
 public:
  explicit VisitedPost(bool destroyable) {
    _radius = 20;
    _height = 100;
    eMaterial* material = new eMaterial;
    material->_surface.pp = destroyable ? uint32_t(PP_DESTROYABLE) : 0u;
    setMaterial(material);
    _noCollide = 0;
  }
  int32_t handleMessage(eMsg* message) override {
    heard += (heard.empty() ? "" : " ") + std::string(message->getName().c_str());
    return eCylNode::handleMessage(message);
  }
  std::string heard;
};

// A post standing at p under a transform of the scene; taken away with it.
struct PlacedPost {
  PlacedPost(eScene* scene, const ePoint3& p, bool destroyable) {
    holder = new eTransform(eString("holder"), scene);
    holder->_local = holder->_world = eSRP{eQuat::identity(), p, 1};
    post = new VisitedPost(destroyable);
    holder->attachChild(post, -1);
  }
  ~PlacedPost() { holder->detachFromParent(); }
  eTransform* holder;
  VisitedPost* post;
};

using ShapeVisitsTest = ThrowTest;

// The query's sphere (radius 32) at (0, -60, 0); shapes of radius 50 at the
// origin touch it, those at x 1000 do not. A cylinder node never makes a
// contact, and one met after a contact keeps it (its own point and normal
// then stand in the contact's, which the rows do not read).
TEST_F(ShapeVisitsTest, TheContactQueryKeepsAnEarlierContactWhenALaterShapeMisses) {
  enum Shape { SPHERE, CYLINDER, POST };
  struct Visit {
    Shape shape;
    float x;
  };
  const struct {
    const char* what;
    std::vector<Visit> visits;
    bool contact;
    ePoint3 point, normal;
  } rows[] = {
      {"sphere touching, cylinder missing", {{SPHERE, 0}, {CYLINDER, 1000}}, true, {0, -50, 0}, {0, -1, 0}},
      {"cylinder touching, sphere missing", {{CYLINDER, 0}, {SPHERE, 1000}}, true, {0, -50, 0}, {0, -1, 0}},
      {"missing, then touching", {{SPHERE, 1000}, {CYLINDER, 0}}, true, {0, -50, 0}, {0, -1, 0}},
      {"touching, then a post met", {{SPHERE, 0}, {POST, 0}}, true, {0, -50, 0}, {0, -1, 0}},
      {"both missing", {{SPHERE, 1000}, {CYLINDER, 1000}}, false, {}, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    eContactIsectAction query(32, ePoint3(0, -60, 0));
    for (const Visit& v : row.visits) {
      if (v.shape == POST) {
        PlacedPost placed(scene, ePoint3(v.x, -60, -50), false);
        placed.holder->accept(&query);
        continue;
      }
      GadgetDouble gadget(ePoint3(v.x, 0, 0), 50, 200, true);
      if (v.shape == SPHERE)
        query.visitCollisionSphere(&gadget);
      else
        query.visitCollisionCylinder(&gadget);
    }
    EXPECT_EQ(row.contact, query._contact);
    if (!row.contact || row.visits.back().shape == POST) continue;
    EXPECT_NEAR(0, (query._contactPoint - row.point).length(), 1e-4f) << query._contactPoint;
    EXPECT_NEAR(0, (query._contactNormal - row.normal).length(), 1e-5f) << query._contactNormal;
  }
}

// The bullet's sweep (radius 32) meets posts standing at x 0 and misses those
// at x 1000: a hit stays a hit whatever it meets after, and only a
// destroyable post it met is told "destroy", once.
TEST_F(ShapeVisitsTest, TheBulletsSweepKeepsItsHitAndDestroysTheCylinderNodesItMeets) {
  struct Post {
    float x;
    bool destroyable;
  };
  const struct {
    const char* what;
    std::vector<Post> posts;
    bool hit;
    std::vector<std::string> heard;
  } rows[] = {
      {"a plain post met", {{0, false}}, true, {""}},
      {"a destroyable post met", {{0, true}}, true, {"destroy"}},
      {"a destroyable post missed", {{1000, true}}, false, {""}},
      {"met, then missed", {{0, true}, {1000, true}}, true, {"destroy", ""}},
      {"missed, then met", {{1000, true}, {0, false}}, true, {"", ""}},
  };
  eNode* owner = new eNode(eString("owner"), scene);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    eBulletSphereIsectAction query(32, ePoint3(30, 0, 50));
    query.setOwner(owner);
    std::vector<std::string> heard;
    for (const Post& p : row.posts) {
      PlacedPost placed(scene, ePoint3(p.x, 0, 0), p.destroyable);
      placed.holder->accept(&query);
      heard.push_back(placed.post->heard);
    }
    EXPECT_EQ(row.hit, query._hitNow);
    EXPECT_EQ(row.heard, heard);
  }
  owner->detachFromParent();
}

}  // namespace

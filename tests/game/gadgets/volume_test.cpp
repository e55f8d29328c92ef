// The cylinder and sphere sensors: what their query tests, touches and tells
// to "destroy", where their shape stands, and their failures.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/CylinderIsectGadget.h"
#include "game/gadgets/SphereIsectGadget.h"
#include "jix/ScriptWarnings.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/GeoSet.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

// A transform that notes the messages its subtree bubbles up to it.
class VolumeHolder : public eTransform {
 public:
  // Writing world as well as local makes the given place and scale hold at once, before any world
  // update.
  VolumeHolder(const char* name, eGroup* parent, const ePoint3& at, float scale = 1)
      : eTransform(eString(name), parent) {
    _world = _local = eSRP{eQuat::identity(), at, scale};
  }
  int32_t handleMessage(eMsg* message) override {
    // Names are joined with spaces, so a test compares the whole order of messages as one string
    // such as "touch destroy".
    heard += (heard.empty() ? "" : " ") + std::string(message->getName().c_str());
    // The message still goes on to the transform's own handling after it is noted.
    return eTransform::handleMessage(message);
  }
  std::string heard;
};

eMaterial* volumeMaterial(bool destroyable) {
  eMaterial* material = new eMaterial;
  // Only the PP_DESTROYABLE bit is set or left clear; the tests expect "destroy" only for geometry
  // that carries it.
  material->_surface.pp = destroyable ? uint32_t(PP_DESTROYABLE) : 0u;
  return material;
}

// A 40 by 40 square at local height z, facing up.
eTriMesh* volumeSlab(eGroup* parent, float z, bool destroyable) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(6);
  const ePoint3 a(-20, -20, z), b(20, -20, z), c(-20, 20, z), d(20, 20, z);
  // The two triangles a-b-c and b-d-c cover the square from -20 to 20 on x and on y.
  const ePoint3 corners[] = {a, b, c, b, d, c};
  for (int32_t i = 0; i < 6; ++i) set->_positions[0]->data[i] = ePoint4(corners[i], 1);
  // The box tree is built only once the six positions are written.
  buildABBTree(set);
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString("slab"));
  mesh->setGeoSet(set);
  mesh->setMaterial(volumeMaterial(destroyable));
  mesh->_noCollide = 0;
  parent->attachChild(mesh, -1);
  return mesh;
}

template <class Shape>
Shape* volumeShape(const char* name, eGroup* parent, float radius, float height, bool destroyable) {
  Shape* shape = new Shape;
  shape->setName(eString(name));
  shape->_radius = radius;
  // The requires check compiles the assignment only for a shape type with a _height member, so one
  // helper serves shape types with or without it.
  if constexpr (requires { shape->_height; }) shape->_height = height;
  shape->setMaterial(volumeMaterial(destroyable));
  shape->_noCollide = 0;
  parent->attachChild(shape, -1);
  return shape;
}

// A holder in the level with a box of its own around the point, so that the
// sensor's owner lists it.
VolumeHolder* volumeThing(eScene* scene, const char* name, const ePoint3& at) {
  VolumeHolder* holder = new VolumeHolder(name, scene, at);
  new eALBox(holder, eBox3{at - ePoint3(25, 25, 25), at + ePoint3(25, 25, 25)});
  return holder;
}

class VolumeSensorTest : public GadgetSceneTest {
 protected:
  // An actor at the origin with a 200-wide box, its shape holders made by
  // dress before it begins.
  Actor* makeSensor(const char* name, const std::string& body, const std::function<void(Actor*)>& dress = {}) {
    Actor* actor = new Actor(eString(name), scene);
    // dress runs before the script is bound and begun, so the named shape is already under the
    // actor when the sensor looks for it; without it begin stops the program, as the last test
    // shows.
    if (dress) dress(actor);
    eRef<eRefCounter> compiled = compileScript(
        ("?actor Sensor {\n  prop misc.box.x = 200 prop misc.box.y = 200 prop misc.box.z = 200\n" + body +
         "\n  default state Idle { }\n}\n")
            .c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    // Each begun actor is kept in begun, which the scale test uses to end the actors of a case
    // before it replaces the scene.
    begun.push_back(actor);
    return actor;
  }
  static void tell(Gadget* gadget, const char* name, eRefCounter* argument = nullptr) {
    // With an argument the message is an eRefMsg carrying it, otherwise a plain eMsg; the
    // handler's return value is dropped.
    eRef<eMsg> m = argument ? eRef<eMsg>(new eRefMsg(eString(name), argument)) : eRef<eMsg>(new eMsg(eString(name)));
    gadget->handleMessage(m);
  }
};

TEST_F(VolumeSensorTest, CylinderTouchesWhatItMeetsAndDestroysOnlyDestroyableGeometry) {
  // The blade: radius 20, height 40, standing on (0, 0, 0).
  Actor* owner = makeSensor("crusher", "  gadget eCylinderIsectGadget sensor prop sensor.cylinderName = \"blade\"",
                            [](Actor* actor) {
                              VolumeHolder* hand = new VolumeHolder("hand", actor, ePoint3());
                              volumeShape<eCylNode>("blade01", hand, 20, 40, false);
                            });
  // The prop names blade while the node is blade01; the assertion shows the sensor still holds a
  // cylinder.
  eCylinderIsectGadget* sensor = gadgetOf<eCylinderIsectGadget>(owner);
  ASSERT_NE(nullptr, sensor->_cylinder.get());

  struct Thing {
    const char* name;
    ePoint3 at;
    std::function<void(VolumeHolder*)> fill;
    const char* heard;
  };
  // The blade reaches x or y 20: the stone's slab begins at x 40 and misses; the post at 30 with
  // radius 15 reaches in to 15 and is touched but, not destroyable, not destroyed; the crate at y
  // 30 is touched and destroyed; the barrel at y -50 stays 15 clear. The wall's slab lies within
  // the blade yet, not destroyable, hears nothing.
  const Thing things[] = {
      {"rubble", {0, 0, 0}, [](VolumeHolder* h) { volumeSlab(h, 10, true); }, "touch destroy"},
      {"wall", {0, 0, 0}, [](VolumeHolder* h) { volumeSlab(h, 20, false); }, ""},
      {"stone", {60, 0, 0}, [](VolumeHolder* h) { volumeSlab(h, 10, true); }, ""},  // outside the blade
      {"post", {30, 0, 0}, [](VolumeHolder* h) { volumeShape<eCylNode>("c", h, 15, 10, false); }, "touch"},
      {"crate", {0, 30, 0}, [](VolumeHolder* h) { volumeShape<eCylNode>("c", h, 15, 10, true); }, "touch destroy"},
      {"barrel", {0, -50, 0}, [](VolumeHolder* h) { volumeShape<eCylNode>("c", h, 15, 10, true); }, ""},
  };
  std::vector<VolumeHolder*> holders;
  for (const Thing& t : things) {
    holders.push_back(volumeThing(scene, t.name, t.at));
    t.fill(holders.back());
  }
  // Each holder's box, 50 on a side, lies within the owner's 200-wide box around the origin, so
  // all six are listed as overlaps before the query.
  ASSERT_EQ(int32_t(std::size(things)), owner->getALBox()->_overlaps.count);
  tell(sensor, "isectAll");
  for (size_t i = 0; i < std::size(things); ++i) EXPECT_EQ(things[i].heard, holders[i]->heard) << things[i].name;

  // Nothing is kept: a second query reports no new touch, only destroys again.
  for (VolumeHolder* h : holders) h->heard.clear();
  sensor->isectAll();
  // The rubble and the crate are destroyed again while the post, already touched, hears nothing.
  EXPECT_EQ("destroy", holders[0]->heard);
  EXPECT_EQ("", holders[3]->heard);
  EXPECT_EQ("destroy", holders[4]->heard);
}

TEST_F(VolumeSensorTest, ShapeSizeFollowsTheMagnitudeOfItsParentsScale) {
  const struct {
    float scale;
    bool hit;
  } cases[] = {{2, true}, {-2, true}, {1, false}, {-1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // Every actor of the last case is ended and a new scene made, so no holder of an earlier case
    // takes part in this one's query.
    for (Actor* actor : begun) actor->end();
    begun.clear();
    scene = new eScene;
    // The crate's axis is 22 from the blade's and from the ball's centre;
    // the bottle's is 22 from the ball's, above the blade.
    VolumeHolder* crate = volumeThing(scene, "crate", ePoint3(22, 0, 10));
    // The crate's axis is 22 from the blade's and its radius 5, so it meets a blade of radius 20
    // (22 < 25) but not one of 10 (22 > 15).
    volumeShape<eCylNode>("c", crate, 5, 10, true);
    // The bottle lies sqrt(22 * 22 + 5 * 5), about 22.6, from the ball's centre: inside 20 + 5 but
    // not 10 + 5; its base at z 55 is above even the scaled blade's top at 40.
    VolumeHolder* bottle = volumeThing(scene, "bottle", ePoint3(0, 22, 55));
    volumeShape<eCylNode>("c", bottle, 5, 10, true);

    // Radius 10 and height 20 scaled, standing on the origin.
    Actor* owner = makeSensor("crusher", "  gadget eCylinderIsectGadget sensor prop sensor.cylinderName = \"blade\"",
                              [&](Actor* actor) {
                                VolumeHolder* hand = new VolumeHolder("hand", actor, ePoint3(), c.scale);
                                volumeShape<eCylNode>("blade", hand, 10, 20, false);
                              });
    tell(gadgetOf<eCylinderIsectGadget>(owner), "isectAll");
    EXPECT_EQ(c.hit ? "touch destroy" : "", crate->heard) << "the cylinder";
    EXPECT_EQ("", bottle->heard) << "above the cylinder";
    // Cleared so that the sphere's check below sees only what the sphere sends.
    crate->heard.clear();

    // Radius 10 scaled, centred on (0, 0, 60).
    owner = makeSensor("smasher", "  gadget eSphereIsectGadget sensor prop sensor.sphereName = \"ball\"",
                       [&](Actor* actor) {
                         VolumeHolder* palm = new VolumeHolder("palm", actor, ePoint3(0, 0, 60), c.scale);
                         volumeShape<eSphNode>("ball", palm, 10, 0, false);
                       });
    // The crate, about 54.6 from the ball's centre, stays out of the ball's reach at either scale.
    tell(gadgetOf<eSphereIsectGadget>(owner), "isectAll");
    EXPECT_EQ(c.hit ? "touch destroy" : "", bottle->heard) << "the sphere";
    EXPECT_EQ("", crate->heard) << "below the sphere";
  }
}

TEST_F(VolumeSensorTest, WithoutAShapeTheQueryWarnsUntilAScriptGivesOne) {
  VolumeHolder* crate = volumeThing(scene, "crate", ePoint3(0, 0, 0));
  volumeShape<eCylNode>("c", crate, 5, 10, true);
  VolumeHolder* hand = new VolumeHolder("hand", scene, ePoint3(0, 0, 0));
  eCylNode* blade = volumeShape<eCylNode>("blade", hand, 10, 20, false);
  eSphNode* ball = volumeShape<eSphNode>("ball", hand, 10, 0, false);
  Actor* owner = makeSensor("crusher", "  gadget eCylinderIsectGadget cyl gadget eSphereIsectGadget sph");
  eCylinderIsectGadget* cylinder = gadgetOf<eCylinderIsectGadget>(owner);
  eSphereIsectGadget* sphere = gadgetOf<eSphereIsectGadget>(owner);
  EXPECT_EQ("<none>", std::string(cylinder->cylinderName.c_str()));
  EXPECT_EQ("<none>", std::string(sphere->sphereName.c_str()));

  // The warning count is a global; it is read here and put back after the check so the two
  // expected warnings do not stay counted.
  const int32_t warnings = scriptWarningCount;
  {
    // Both streams are captured; the warnings are looked for on standard output, naming the
    // gadget, the setter to call, the prop and the actor's path.
    StreamCapture out(std::cout);
    StreamCapture err(std::cerr);
    tell(cylinder, "isectAll");
    tell(sphere, "isectAll");
    EXPECT_NE(std::string::npos,
              out.text().find("WARNING:  Node was not set. Use 'cyl.setCylinder( Ref<eCylNode> )' or "
                              "'prop cyl.cylinderName'\n\nactor:  Scene Root::crusher"))
        << out.text();
    EXPECT_NE(std::string::npos,
              out.text().find("WARNING:  Node was not set. Use 'sph.setSphere( Ref<eSphNode> )' or "
                              "'prop sph.sphereName'\n"))
        << out.text();
  }
  // Each query without a shape adds one warning and touches nothing.
  EXPECT_EQ(warnings + 2, scriptWarningCount);
  scriptWarningCount = warnings;
  EXPECT_EQ("", crate->heard);

  tell(cylinder, "setCylinder", ball);  // not a cylinder: not taken
  EXPECT_EQ(nullptr, cylinder->_cylinder.get());
  tell(cylinder, "setCylinder", blade);
  // Once given the blade, the crate at the origin, radius 5 against 10, is touched and destroyed.
  tell(cylinder, "isectAll");
  EXPECT_EQ("touch destroy", crate->heard);
  crate->heard.clear();
  tell(sphere, "setSphere", ball);
  tell(sphere, "isectAll");
  EXPECT_EQ("destroy", crate->heard) << "already touching";

  // A shape that dies leaves the sensor without one.
  scene->detachChild(hand);
  EXPECT_EQ(nullptr, cylinder->_cylinder.get());
  EXPECT_EQ(nullptr, sphere->_sphere.get());
}

TEST_F(VolumeSensorTest, MissingShapeOrBoxStopsTheProgram) {
  // Without dress no shape lies under the actor, so begin stops the program with the name it
  // looked for; the backslash in the last pattern makes its dot literal.
  EXPECT_DEATH(makeSensor("crusher", "  gadget eCylinderIsectGadget sensor prop sensor.cylinderName = \"blade\""),
               " cant find eCylNode : blade ");
  EXPECT_DEATH(makeSensor("smasher", "  gadget eSphereIsectGadget sensor prop sensor.sphereName = \"ball\""),
               " cant find eSphNode : ball ");
  // This actor's script has no misc.box props, and begin stops the program for lack of an
  // interactive box.
  EXPECT_DEATH(makeActor("loose", "?actor Loose { gadget eCylinderIsectGadget sensor default state Idle { } }"),
               " I need interactive albox\\.");
}

}  // namespace

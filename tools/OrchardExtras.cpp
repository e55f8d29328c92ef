#include "tools/OrchardExtras.h"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "anim/BezierSplineNode.h"
#include "anim/BlockIndexCtrl.h"
#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/MorpherMod.h"
#include "anim/MultiCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "anim/PhyTriMesh.h"
#include "anim/ExtraCtrl.h"
#include "anim/Spline.h"
#include "anim/Track.h"
#include "collision/HullShapes.h"
#include "collision/TouchSensor.h"
#include "collision/Zone.h"
#include "core/lang/String.h"
#include "jix/Action.h"
#include "render/Bitmap.h"
#include "render/Environment.h"
#include "render/FogEnv.h"
#include "render/GLInfo.h"
#include "render/Material.h"
#include "render/TexImageEvaluator.h"
#include "render/TexTransform.h"
#include "render/Texture.h"
#include "scene/AmbientLight.h"
#include "scene/GeoSet.h"
#include "scene/MultiTransform.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"

namespace demo {
namespace {

constexpr float kGround = -70;

ePivot* pivotAt(const char* name, eGroup* parent, float x, float y, float z) {
  ePivot* pivot = new ePivot(eString(name), parent);
  eSRP at = eSRP::identity();
  at.position = ePoint3(x, y, z);
  pivot->setLocal(at);
  return pivot;
}

// A float track through (time, value) keys, flat at each key.
eLeafCtrl<eFloatKey>* floatTrack(std::initializer_list<std::pair<float, float>> keys) {
  eLeafCtrl<eFloatKey>* track = new eLeafCtrl<eFloatKey>;
  for (const auto& [time, value] : keys) {
    eFloatKey key;
    key.time = time;
    key.value = value;
    track->_keys.append(key);
  }
  return track;
}

// Plays the pivot's one looping track of the given frames from the start.
void loop(ePivot* pivot, float frames) {
  pivot->_flags &= ~NF_CTRL_AS_CHANGE;  // the controller gives the whole transform
  pivot->play(pivot->_tracks.append(new eTrack(eString("loop"), 0, frames, LT_REPEAT)), 0, 0);
}

// The glade: an environment of its own inside the lit one, whose lamp (a
// warm omni light) and glow (an ambient light) light the lamp's white box,
// and whose fog covers the far pillar wholly.
void addGlade(eGroup* lit) {
  eEnvironment* glade = new eEnvironment(eString("glade"), lit);
  eOmniLight* lamp = new eOmniLight(eString("gladeLamp"), glade);
  lamp->_position = ePoint3(kLampAt[0], kLampAt[1], kLampAt[2]);
  lamp->_diffuse = ePoint4(0.3f, 0.1f, 0, 1);
  lamp->_ambient = ePoint4(0, 0, 0, 1);
  lamp->_attenuation = ePoint3(1, 0, 0);
  glade->_lights.append(lamp);
  eAmbientLight* glow = new eAmbientLight;
  glow->setName(eString("gladeGlow"));
  glow->_ambient = ePoint4(0, 0, 0.2f, 1);
  glade->attachChild(glow, -1);
  glade->_lights.append(glow);
  glade->_fog = new eFogEnv;
  glade->_fog->_colour = ePoint3(kFogColour[0], kFogColour[1], kFogColour[2]);
  glade->_fog->_start = kFogStart;
  glade->_fog->_end = kFogEnd;
  glade->_flags |= eEnvironment::NF_HAS_FOG;
  eRef<eMaterial> grey = checkerMaterial("lampGrey", rgb(110, 110, 110), rgb(110, 110, 110), 2);
  solidBlock("lampBox", glade, grey, ePoint3(-480, 860, kGround), ePoint3(-380, 940, kGround + 80));
  solidBlock("fogPillar", glade, grey, ePoint3(-560, 1500, kGround), ePoint3(-460, 1560, kGround + 260));
  // Its twin outside the glade, under the sun alone.
  solidBlock("sunBox", lit, grey, ePoint3(-360, 860, kGround), ePoint3(-300, 940, kGround + 80));
}

// Tiles whose textures move: each evaluator rewrites its bitmap's pixels as
// the animation clock runs; the last tile's texture scrolls by its transform.
void addTiles(eGroup* lit) {
  eTexImageDeformer* const deformers[] = {new eSineImageEvaluator,
                                          new eImageMoverEvaluator,
                                          new eImageMoverAlphaGradientEvaluator,
                                          new eHiperUnknownTexEvaluator,
                                          new eHiperUnknownAlphaRotateTexEvaluator,
                                          new eHiperUnknownHybridTexEvaluator,
                                          new eMotionBlurCombiner};
  static_cast<eMotionBlurCombiner*>(deformers[6])->setLayers(new eSineImageEvaluator, 2);
  float y = 560;
  for (eTexImageDeformer* deformer : deformers) {
    eRef<eMaterial> tile = checkerMaterial("movingTile", rgb(200, 180, 90), rgb(120, 90, 60), 4);
    tile->_maps[0]->_bitmap->_evaluator = deformer;
    solidBlock("tile", lit, tile, ePoint3(-560, y, kGround), ePoint3(-520, y + 30, kGround + 4));
    y += 40;
  }
  eRef<eMaterial> scrolled = checkerMaterial("scrolledTile", rgb(200, 180, 90), rgb(120, 90, 60), 4);
  eTexTransform* scroll = new eTexTransform;
  scroll->UOfs = floatTrack({{0, 0}, {60, 1}});
  scrolled->_maps[0]->_transform = scroll;
  solidBlock("scrolledTile", lit, scrolled, ePoint3(-560, y, kGround), ePoint3(-520, y + 30, kGround + 4));
}

// A box whose shape a block-index track mixes from its first target (its
// own) to its second (twice as tall) over frames 10 to 40 of its loop.
void addMorph(eGroup* lit) {
  ePivot* pivot = pivotAt(kMorphName, lit, -470, 640, kGround);
  eGeoSet* set = flatBox("morphBody", pivot, rgb(170, 150, 120), ePoint3(20, 20, 20))->getGeoSet();
  eMorpherMod* morph = new eMorpherMod;
  for (const float stretch : {1.0f, 2.0f}) {
    const int32_t n = set->positions()->count;
    eGeoArray<ePoint4>* positions = new eGeoArray<ePoint4>(n);
    eGeoArray<ePoint4>* normals = new eGeoArray<ePoint4>(n);
    for (int32_t i = 0; i < n; ++i) {
      (*positions)[i] = (*set->positions())[i];
      (*positions)[i].z *= stretch;
      (*normals)[i] = (*set->normals())[i];
    }
    morph->_targets.append(new eMorpherTarget(positions, normals));
  }
  eBlockIndexCtrl* blocks = new eBlockIndexCtrl;
  eIndexBlock first, second;
  first.target = 0;
  first.start = 0;
  first.end = 10;
  second.target = 1;
  second.start = 40;
  second.end = 90;
  blocks->_blocks.append(first);
  blocks->_blocks.append(second);
  morph->_ctrl = new eMultiBlockIndexCtrl;
  morph->_ctrl->_node = pivot;
  morph->_ctrl->_tracks.append(blocks);
  set->_modifier = morph;
  pivot->_tracks.append(new eTrack(eString("morph"), 0, 90, LT_REPEAT));
  pivot->play(0, 0, 0);
}

// A lantern swinging on its post: its place, turn and size from
// per-coordinate float tracks through the per-track controllers.
void addLantern(eGroup* lit) {
  ePivot* lantern = pivotAt(kLanternName, lit, -520, 760, kGround + 120);
  flatBox("lanternBody", lantern, rgb(210, 170, 60), ePoint3(8, 8, 10));
  eXYZPoint3Ctrl* place =
      new eXYZPoint3Ctrl(floatTrack({{0, -520}, {30, -500}, {60, -520}}), floatTrack({{0, 760}}), floatTrack({{0, 50}}));
  eXYZEulerRotation* swing = new eXYZEulerRotation(floatTrack({{0, -0.3f}, {30, 0.3f}, {60, -0.3f}}), nullptr, nullptr,
                                                   EULER_XYZ_STATIC);
  eMultiCtrl<ePoint3Ctrl>* places = new eMultiCtrl<ePoint3Ctrl>;
  places->_ctrls.append(place);
  eMultiCtrl<eRotationCtrl>* turns = new eMultiCtrl<eRotationCtrl>;
  turns->_ctrls.append(swing);
  eMultiCtrl<eFloatCtrl>* sizes = new eMultiCtrl<eFloatCtrl>;
  sizes->_ctrls.append(floatTrack({{0, 1}, {30, 1.5f}, {60, 1}}));
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(places);
  combine->setRotCtrl(turns);
  combine->setSclCtrl(sizes);
  lantern->setSRPCtrl(combine);
  loop(lantern, 60);
}

// A cart running along a straight path and back: its place from a path
// controller at a percent track's share of the path, its turn a fixed extra
// rotation (none, read from the level's file).
void addCart(eGroup* lit) {
  eRef<eSpline3D> line = new eSpline3D;
  const ePoint3 from(-580, 1100, kGround), to(-580, 1300, kGround);
  line->addKnot(from, from, from + (to - from) * (1.0f / 3), eString("cartStart"));
  line->addKnot(to, to + (from - to) * (1.0f / 3), to, eString("cartEnd"));
  line->computeLength();
  eBezierSplineNode* path = new eBezierSplineNode;
  path->setName(eString("cartPath"));
  path->_splines.append(line);
  lit->attachChild(path, -1);
  // Standing at the path's start before its first update, clear of the camera.
  ePivot* cart = pivotAt(kCartName, lit, from.x, from.y, from.z);
  flatBox("cartBody", cart, rgb(150, 90, 40), ePoint3(12, 20, 10));
  ePathConstrainCtrl* along = new ePathConstrainCtrl(path);
  along->setPercentCtrl(floatTrack({{0, 0}, {30, 1}, {60, 0}}));
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(along);
  combine->setRotCtrl(new eExtraRotCtrl);
  cart->setSRPCtrl(combine);
  loop(cart, 60);
}

// A flag whose cloth is skinned to its swinging bone.
void addFlag(eGroup* lit) {
  ePivot* pole = pivotAt("flagPole", lit, -590, 1400, kGround);
  flatBox("flagStaff", pole, rgb(100, 70, 40), ePoint3(2, 2, 60));
  ePivot* bone = pivotAt("flagBone", pole, 0, 0, 100);
  bone->_flags &= ~NF_CTRL_AS_CHANGE;
  bone->setSRPCtrl(new eSRPCombineCtrl);
  static_cast<eSRPCombineCtrl*>(bone->getSRPCtrl())
      ->setRotCtrl(new eXYZEulerRotation(nullptr, nullptr, floatTrack({{0, -0.4f}, {30, 0.4f}, {60, -0.4f}}),
                                         EULER_XYZ_STATIC));
  static_cast<eSRPCombineCtrl*>(bone->getSRPCtrl())->setPosCtrl(
      new eXYZPoint3Ctrl(nullptr, nullptr, floatTrack({{0, 100}})));
  bone->play(bone->_tracks.append(new eTrack(eString("wave"), 0, 60, LT_REPEAT)), 0, 0);
  eTriMesh* flag = flatBox("flagCloth", pivotAt("flagCorner", bone, 20, 0, -20), rgb(200, 40, 40), ePoint3(20, 1, 10));
  ePhyTriMesh* skin = new ePhyTriMesh(flag, flag->getGeoSet());
  skin->addBone(bone, eMatrix4::identityMatrix());
  flag->getGeoSet()->_modifier = skin;
}

// Unlit marks on the floor in world space, under a plain group: the level's
// loading batches them into a world-space group drawn by its controllers.
void addMarks(eGroup* lit) {
  eGroup* marks = new eGroup(eString("marks"), lit);
  eRef<eMaterial> chalk = checkerMaterial("chalk", rgb(240, 230, 200), rgb(220, 210, 180), 2);
  chalk->_state->setLighting(false);
  const float z = kGround + 1;
  const ePoint3 faces[][4] = {{{-560, 300, z}, {-500, 300, z}, {-500, 360, z}, {-560, 360, z}},
                              {{-560, 400, z}, {-500, 400, z}, {-500, 460, z}, {-560, 460, z}}};
  facesMesh("chalkMarks", marks, chalk, eBox3{ePoint3(-560, 300, z), ePoint3(-500, 460, z)}, faces, 2);
}

// The debug pass's shapes (drawn only under their debug key), a frame
// recorder, and a row of posts drawn as instances of one.
void addShapes(eGroup* lit) {
  ePivot* shapes = pivotAt("debugShapes", lit, -540, 1000, kGround);
  eCylNode* cylinder = new eCylNode;
  cylinder->_radius = 20;
  cylinder->_height = 60;
  shapes->attachChild(cylinder, -1);
  eSphNode* sphere = new eSphNode;
  sphere->_radius = 20;
  shapes->attachChild(sphere, -1);
  eGeoEdge* edges = new eGeoEdge;
  edges->_points = new eGeoArray<ePoint4>(2);
  (*edges->_points)[0] = ePoint4(0, 0, 0, 1);
  (*edges->_points)[1] = ePoint4(0, 0, 60, 1);
  shapes->attachChild(edges, -1);
  shapes->attachChild(new eGLInfo, -1);

  // The posts' one mesh sits at the group's origin, where the queries find
  // it: the group stands at the first post, clear of the walk and the camera.
  eMultiTransform* posts = new eMultiTransform;
  posts->setName(eString("fencePosts"));
  pivotAt("fence", lit, -590, 300, kGround)->attachChild(posts, -1);
  flatBox("fencePost", posts, rgb(120, 80, 50), ePoint3(4, 4, 20));
  posts->setInstanceCount(3);
  for (int32_t i = 0; i < 3; ++i) {
    eMatrix4 at = eMatrix4::identityMatrix();
    at.m[13] = 100 * float(i);
    posts->setInstanceMatrix(i, at);
    posts->setInstanceColor(i, rgb(255, 255, 255));
  }
  posts->prepare();
}

// The keeper and what tells it things: a sphere zone and a cylinder zone on
// the walk from the start, and the touch post beside it.
void addKeeperAndSensors(eGroup* lit) {
  placeObject(lit, kKeeperName, "scripts/orchardKeeper.def", ePoint3(kKeeperAt[0], kKeeperAt[1], kGround));
  eNode* keeper = lit->findNodeByName(eString(kKeeperName));
  eSphereZone* sphere = new eSphereZone;
  sphere->setName(eString("walkSphere"));
  sphere->_radius = kSphereZone[2];
  pivotAt("walkSphereBase", lit, kSphereZone[0], kSphereZone[1], kGround + 40)->attachChild(sphere, -1);
  sphere->addEnterAction(eAction(keeper, eString("heroInSphere"), nullptr, 0, true));
  eCylinderZone* cylinder = new eCylinderZone;
  cylinder->setName(eString("walkCylinder"));
  cylinder->_radius = kCylinderZone[2];
  cylinder->_height = 200;
  pivotAt("walkCylinderBase", lit, kCylinderZone[0], kCylinderZone[1], kGround)->attachChild(cylinder, -1);
  cylinder->addEnterAction(eAction(keeper, eString("heroInCylinder"), nullptr, 0, true));

  eTouchSensor* sensor = new eTouchSensor;
  sensor->setName(eString("touchPost"));
  lit->attachChild(sensor, -1);
  eRef<eMaterial> wood = checkerMaterial("postWood", rgb(150, 100, 60), rgb(130, 85, 50), 2);
  solidBlock("touchPostBody", sensor, wood, ePoint3(kPostAt[0] - 15, kPostAt[1] - 15, kGround),
             ePoint3(kPostAt[0] + 15, kPostAt[1] + 15, kGround + 60));
  sensor->_tables[0].add(keeper, eString("postTouched"), nullptr, 0, false);
}

}  // namespace

void addOrchardExtras(eGroup* lit) {
  addGlade(lit);
  addTiles(lit);
  addMorph(lit);
  addLantern(lit);
  addCart(lit);
  addFlag(lit);
  addMarks(lit);
  addShapes(lit);
  addKeeperAndSensors(lit);
}

bool writeOrchardExtras(const std::string& folder) {
  // The keeper's body; its scripts (content/orchard/) ring its bell, watch
  // and aim with the bones named here.
  eRef<eGroup> body = new eGroup(eString("orchardKeeper"), nullptr);
  flatBox("keeperBody", body, rgb(120, 160, 90), ePoint3(15, 15, 40));
  ePivot* head = pivotAt("keeperHead", body, 0, 0, 80);
  flatBox("keeperFace", head, rgb(230, 200, 160), ePoint3(10, 10, 10));
  ePivot* nose = pivotAt("keeperNose", head, 0, -14, 10);
  flatBox("keeperNoseTip", nose, rgb(200, 120, 100), ePoint3(3, 6, 3));
  pivotAt("keeperEyes", head, 0, -10, 14);
  pivotAt("keeperArm", body, 18, 0, 60);
  eRef<eMaterial> plinth = checkerMaterial("plinth", rgb(150, 140, 125), rgb(120, 110, 100), 2);
  const ePoint3 lo(-25, -25, 0), hi(25, 25, 6);
  const ePoint3 top[][4] = {{{lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}}};
  facesMesh("keeperPlinth", body, plinth, eBox3{lo, hi}, top, 1);
  eSCylinder* hull = new eSCylinder;
  hull->setSize(20, 90);
  body->attachChild(hull, -1);
  // The aiming gadget's crosshair: a ring and a cross, white on clear.
  eRef<eBitmap> sight = new eBitmap(64, 64, eBitmap::RGBA8);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const float r = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
      const bool ink = std::fabs(r - 24) < 2 || ((x == 31 || x == 32 || y == 31 || y == 32) && r < 20);
      sight->setPixel(x, y, ink ? 0xFFFFFFFFu : 0x00FFFFFFu);
    }
  return writePicture(folder, "menu/interfejs3/celownik.tga", sight.get()) &&
         writeArchive(folder, "build/win32/objects/orchardKeeper.ar", body.get());
}

}  // namespace demo

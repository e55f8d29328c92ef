#include "tools/SnowCourse.h"

#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "collision/ALBox.h"
#include "core/math/Box3.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"
#include "tools/SnowMarks.h"
#include "tools/SnowRace.h"

namespace demo {
namespace {

// The field's floor; the course starts at its east edge and runs on along
// +X across the hero's way from the start (y 160).
constexpr float kGround = -70;
constexpr float kEdgeX = 600;
constexpr float kCourseY0 = -100, kCourseY1 = 420;
// The board's snow: every piece the board rides is of this surface.
constexpr uint32_t kBoardSnow = PP_SWAMP | 4;
// A rail's: the board slides along the guide spline beside it.
constexpr uint32_t kBoardRail = PP_SWAMP | 8;

// Course heights and places along X: the slope from the field's edge, the
// kicker, the gap under its lip (the landing slope starts kLipDrop below
// it, beyond the board's reach of ground), the run-out and the firm ground.
constexpr float kSlopeEndX = 1600, kSlopeEndZ = kGround - 200;
constexpr float kKickerEndX = 1700, kLipZ = kSlopeEndZ + 40;
constexpr float kLipDrop = 100;
constexpr float kLandingEndX = 2700, kLandingEndZ = kLipZ - kLipDrop - 150;
constexpr float kRunOutEndX = 3100, kFirmEndX = 3500;
// A low rail along the hero's way on the run-out, 2 over the snow.
constexpr float kRailX0 = 2780, kRailX1 = 3040, kRailHalfWidth = 20, kRailTop = 2;
// Beyond the firm ground, at the run-out's height: a sheet of ice, firm
// ground with a spring trunk, and a high platform the trunk throws the
// hero onto, where it strafes.
constexpr float kLowZ = kLandingEndZ;
constexpr float kIceEndX = 4300, kTrunkX = 4550, kPlatformX = 4800, kPlatformEndX = 5600;
constexpr float kPlatformZ = kLowZ + 300;
constexpr float kRacePostX = kPlatformEndX - 200;
// The hero's way along the course, a little off the start's line.
constexpr float kWayY = 20;
// The history's ice kind of surface.
constexpr uint32_t kIce = 1;

// A solid slab under parent (whose world is the identity) from x0 to x1
// and from y0 to y1 (across the course unless given), its top falling or
// rising linearly from z0 at x0 to z1 at x1, depth thick: lit, with its box
// tree and a STATIC box.
eTriMesh* slab(const char* name, eGroup* parent, eMaterial* material, float x0, float x1, float z0, float z1,
               float depth = 40, float y0 = kCourseY0, float y1 = kCourseY1) {
  const ePoint3 t00(x0, y0, z0), t10(x1, y0, z1), t11(x1, y1, z1), t01(x0, y1, z0);
  const ePoint3 down(0, 0, -depth);
  const ePoint3 b00 = t00 + down, b10 = t10 + down, b11 = t11 + down, b01 = t01 + down;
  // Top, bottom, the ends at x0 and x1, the sides at y0 and y1: each
  // counter-clockwise seen from outside while x0 < x1.
  const ePoint3 faces[6][4] = {{t00, t10, t11, t01}, {b00, b01, b11, b10}, {t00, t01, b01, b00},
                               {t10, b10, b11, t11}, {t00, b00, b10, t10}, {t01, t11, b11, b01}};
  eBox3 bounds = eBox3::emptyBox();
  for (const auto& face : faces)
    for (const ePoint3& c : face) bounds.merge({c, c});
  eTriMesh* mesh = facesMesh(name, new ePivot(eString(name) + "Base", parent), material, bounds, faces, 6);
  new eALBox(mesh, bounds);
  return mesh;
}

}  // namespace

eBezierSplineNode* straightSpline(eGroup* parent, const char* name, const ePoint3& a, const ePoint3& b) {
  eRef<eSpline3D> line = new eSpline3D;
  const ePoint3 third = (b - a) * (1.0f / 3);
  line->addKnot(a, a - third, a + third, eString());
  line->addKnot(b, b - third, b + third, eString());
  line->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString(name));
  node->_splines.append(line);
  parent->attachChild(node, -1);
  return node;
}

void addSnowCourse(eGroup* lit) {
  eRef<eMaterial> snow = checkerMaterial("boardSnow", rgb(235, 240, 252), rgb(205, 220, 246), 8);
  snow->_surface.pp = kBoardSnow;
  snow->_surface.soundTag = kSnowTag;
  // The firm ground is of boards of wood.
  eRef<eMaterial> firm = checkerMaterial("firmSnow", rgb(200, 190, 175), rgb(175, 165, 150), 8);
  firm->_surface.soundTag = kWoodTag;
  slab("boardSlope", lit, snow, kEdgeX, kSlopeEndX, kGround, kSlopeEndZ);
  slab("kicker", lit, snow, kSlopeEndX, kKickerEndX, kSlopeEndZ, kLipZ);
  slab("landing", lit, snow, kKickerEndX, kLandingEndX, kLipZ - kLipDrop, kLandingEndZ);
  slab("runOut", lit, snow, kLandingEndX, kRunOutEndX, kLandingEndZ, kLandingEndZ);
  // The rail ("+", as every rail's name) with its guide spline along its
  // top, beside it under the rail's base.
  eRef<eMaterial> steel = checkerMaterial("railSteel", rgb(120, 125, 140), rgb(90, 95, 110), 2);
  steel->_surface.pp = kBoardRail;
  const float railZ = kLandingEndZ + kRailTop;
  eTriMesh* rail = slab("+rail", lit, steel, kRailX0, kRailX1, railZ, railZ, kRailTop + 10, kWayY - 20 - kRailHalfWidth,
                        kWayY - 20 + kRailHalfWidth);
  straightSpline(rail->getParent(), "railGuide", ePoint3(kRailX0, kWayY - 20, railZ), ePoint3(kRailX1, kWayY - 20, railZ));
  slab("firmGround", lit, firm, kRunOutEndX, kFirmEndX, kLowZ, kLowZ);
  eRef<eMaterial> ice = checkerMaterial("iceSheet", rgb(170, 215, 245), rgb(140, 195, 240), 8);
  ice->_surface.pp = kIce;
  ice->_surface.soundTag = kStoneTag;
  slab("iceSheet", lit, ice, kFirmEndX, kIceEndX, kLowZ, kLowZ);
  slab("trunkGround", lit, firm, kIceEndX, kPlatformX, kLowZ, kLowZ);
  placeObject(lit, "springTrunk", "scripts/springTrunk.def", ePoint3(kTrunkX, kWayY, kLowZ));
  // The platform's boards lie under snow: the strafing hero prints it.
  eRef<eMaterial> snowedBoards = checkerMaterial("snowedBoards", rgb(200, 190, 175), rgb(175, 165, 150), 8);
  snowedBoards->_surface.soundTag = kSnowTag;
  slab("platform", lit, snowedBoards, kPlatformX, kPlatformEndX, kPlatformZ, kPlatformZ, kPlatformZ - kLowZ + 40);
  addSnowRace(lit, kPlatformX, kPlatformEndX, kPlatformZ);
  // On the platform's east part, past the race: once the race is over, a
  // fall restarts the hero here, facing on to the helmet and the fence.
  placeCheckpoint(lit, "zib03", ePoint3(kRacePostX, kWayY, kPlatformZ), kFacingEast, kAsidePostScript);
}

// The spring trunk's mesh; the level's hero script (content/snow/) rides
// the board, slides on the ice and springs from the trunk.
bool writeSnowHero(const std::string& folder) {
  return writeBoxProp(folder, {"springTrunk", "springTrunk", "springTrunkBody", 200 | 90 << 8 | 40 << 16,
                               ePoint3(40, 40, 6)});
}

}  // namespace demo

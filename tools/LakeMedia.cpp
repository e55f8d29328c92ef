#include "tools/LakeMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "anim/BezierSplineNode.h"
#include "audio/EmitterKinds.h"
#include "anim/Spline.h"
#include "collision/ALBox.h"
#include "collision/Zone.h"
#include "game/camera/Camera.h"
#include "jix/Action.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "render/bmpio.h"
#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "tools/DemoMedia.h"
#include "tools/FlowMedia.h"
#include "tools/GameMedia.h"
#include "tools/LakeBinoculars.h"
#include "tools/LakeWater.h"
#include "tools/LevelScripts.h"
#include "tools/WavForms.h"

namespace demo {
namespace {

// The frame's floor (the shore, x -600 to 600) and the lake west of it: its
// water a thin slab of a surface that marks the hero in water and stops
// nothing, its bed deep enough for a diver.
constexpr float kShore = -70;
constexpr float kShoreEdge = -600;
// The frame's floor ends here.
constexpr float kShoreNorth = 1300;
constexpr float kWater = kShore - 8;
constexpr float kBed = kShore - 330;
constexpr float kLakeWest = -5200, kLakeSouth = -3200, kLakeNorth = 2800;
constexpr float kRainMargin = 800;

// The jetty's zone on the shore west of the hero's start (y 160): the hero
// walking west into it boards the boat, which sets out heading as the hero
// started, north (the boat takes its heading from the level's start), and
// turns west onto the lake.
constexpr float kJettyX = -200, kJettyY = 15;
// The race: the buoys' circle about kRaceCentre, anticlockwise from its
// north point, where the boat, driven west from the shore, meets it and
// turns left round it, the stick held full left: the circle the boat then
// drives at full speed. The start zone lies just past the start.
constexpr float kRaceRadius = 790;
const ePoint3 kRaceCentre(-2380, -10, kShore);
// The computer boats' lanes about the same centre (their scripts drive them
// slower than the hero's boat, which wins with a clean drive).
constexpr float kLaneRadius[3] = {kRaceRadius - 250, kRaceRadius + 250, kRaceRadius + 450};
// The corridor camera's side paths and direction splines about the centre.
constexpr float kSidePath = 500, kDirSpline = 150;
// The free-flying gadget's actor, which the pad's left stick moves across
// the ground wherever the hero goes.
const ePoint3 kFlierAt(300, -900, kShore + 100);

// A closed circle about centre from four quarter arcs, anticlockwise seen
// from above, starting at the angle a0 (radians from +x).
eBezierSplineNode* circle(eGroup* parent, const char* name, const ePoint3& centre, float r, float a0) {
  const float k = 0.5522847f * r;
  eRef<eSpline3D> s = new eSpline3D;
  for (int32_t i = 0; i <= 4; ++i) {
    const float a = a0 + float(M_PI / 2) * float(i);
    const ePoint3 p = centre + ePoint3(r * std::cos(a), r * std::sin(a), 0), d(-std::sin(a), std::cos(a), 0);
    s->addKnot(p, p - d * k, p + d * k, eString());
  }
  s->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString(name));
  node->_splines.append(s);
  parent->attachChild(node, -1);
  return node;
}

eBoxZone* zone(eGroup* parent, const char* name, const ePoint3& lo, const ePoint3& hi) {
  eBoxZone* z = new eBoxZone(eBox3{lo, hi});
  z->setName(eString(name));
  parent->attachChild(z, -1);
  return z;
}

// The course east of the shore (x 600 on), over the floor's width: a
// swamp channel the hero rides through, a ceiling of ears it jumps up to
// and walks under, and a platform whose near top edge is a ledge it hangs
// from and climbs.
constexpr float kCourseSouth = -200, kCourseNorth = 2400;
constexpr float kSwampWest = 900, kSwampEast = 1900;
constexpr float kRacePostX = 750, kRacePostY = 440;
constexpr float kEarsWest = 2100, kEarsEast = 2500, kEarsZ = kShore + 170;
constexpr float kLedgeX = 2700, kLedgeZ = kShore + 170, kCourseEast = 3000;
constexpr uint32_t kSwampFloor = 0x40000004, kEarCeiling = 3;
// Beyond the pool east of the platform, the shore the swimming hero jumps
// up onto, and the finish on it.
constexpr float kFinishShoreEast = kLakePoolEast + 900;
constexpr float kFinishX = kLakePoolEast + 200, kFinishY = 1100;

// The course's cameras. On the swamp the motor-boat camera follows the
// ride along a track laid down the channel. On the platform's top, where
// the hero stands, a director shows the rest a second each: the view
// pulled halfway toward a lookout, three posts each kept in view by the
// follow camera in its own way, a level camera south-west of the
// platform and a kite's camera following a spline hint; a rock beyond the
// platform deflects the eye all the while.
// A straight spline from one point to another, named, under the group.
void addStraightSpline(eGroup* lit, const char* name, const ePoint3& from, const ePoint3& to) {
  eRef<eSpline3D> track = new eSpline3D;
  const ePoint3 third = (to - from) / 3;
  track->addKnot(from, from - third, from + third, eString());
  track->addKnot(to, to - third, to + third, eString());
  track->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString(name));
  node->_splines.append(track);
  lit->attachChild(node, -1);
}

void addCourseCameras(eGroup* lit) {
  // The swamp ride's camera track: along the channel, the way the hero
  // comes (north-east, 0.88 across to 0.47 up).
  addStraightSpline(lit, "swampTrack", ePoint3(kSwampWest - 100, 440, kShore),
                    ePoint3(kSwampEast + 100, 440 + 0.53f * (kSwampEast - kSwampWest + 200), kShore));

  placeObject(lit, "rock", "scripts/lakeRock.def", ePoint3(3300, 1800, kShore));
  placeObject(lit, "post1", "scripts/lakePost1.def", ePoint3(2830, 2150, kLedgeZ));
  placeObject(lit, "post2", "scripts/lakePost2.def", ePoint3(3350, 1300, kLedgeZ));
  placeObject(lit, "post3", "scripts/lakePost3.def", ePoint3(2450, 2050, kLedgeZ));
  placeObject(lit, "lookout", "scripts/lakeLookout.def", ePoint3(2950, 2000, kLedgeZ));
  eCamera* view = new eCamera;
  view->setName(eString("platformCamera"));
  eSRP at = eSRP::identity();
  at.position = ePoint3(2500, 1200, kLedgeZ + 300);
  view->setLocal(at);
  lit->attachChild(view, -1);
  placeObject(lit, "bell", "scripts/lakeBell.def", ePoint3(2950, 1500, kLedgeZ));
  placeObject(lit, "director", "scripts/lakeDirector.def", ePoint3(2850, 1500, kLedgeZ));
  // The kite's way over the platform, from north-east of the hero to
  // south-east of it, whose two ends its camera looks at.
  const ePoint3 north(3050, 1750, kLedgeZ);
  addStraightSpline(lit, "kiteWay", north, ePoint3(3050, 1300, kLedgeZ));
  placeObject(lit, "kite", "scripts/lakeKite.def", north);
  zone(lit, "platformTop", ePoint3(kLedgeX + 50, kCourseSouth, kLedgeZ), ePoint3(kCourseEast, kCourseNorth, kLedgeZ + 300))
      ->addEnterAction(eAction(lit->findNodeByName(eString("director")), eString("watch"), nullptr, 0, true));
}

void addCourse(eGroup* lit) {
  const auto block = [&](const char* name, uint32_t a, uint32_t b, uint32_t surface, float x0, float x1, float z0,
                         float z1) {
    eRef<eMaterial> m = checkerMaterial(name, a, b, 8);
    m->_surface.pp = surface;
    solidBlock(name, lit, m, ePoint3(x0, kCourseSouth, z0), ePoint3(x1, kCourseNorth, z1));
  };
  // The shore north of the frame's floor, as far as the course reaches: the
  // hero set ashore walks on from there to the swamp.
  solidBlock("shoreNorth", lit, checkerMaterial("shoreNorth", rgb(200, 185, 140), rgb(175, 160, 120), 8),
             ePoint3(kShoreEdge, kShoreNorth, kShore - 20), ePoint3(-kShoreEdge, kCourseNorth, kShore));
  block("courseFloor", rgb(200, 185, 140), rgb(175, 160, 120), 0, -kShoreEdge, kSwampWest, kShore - 20, kShore);
  block("swamp", rgb(90, 110, 60), rgb(75, 95, 50), kSwampFloor, kSwampWest, kSwampEast, kShore - 20, kShore);
  block("courseFloorEast", rgb(200, 185, 140), rgb(175, 160, 120), 0, kSwampEast, kLedgeX, kShore - 20, kShore);
  block("ears", rgb(150, 90, 130), rgb(130, 75, 115), kEarCeiling, kEarsWest, kEarsEast, kEarsZ, kEarsZ + 20);
  block("platform", rgb(160, 150, 140), rgb(140, 130, 120), 0, kLedgeX, kCourseEast, kShore - 20, kLedgeZ);
  block("finishShore", rgb(200, 185, 140), rgb(175, 160, 120), 0, kLakePoolEast, kFinishShoreEast, kShore - 20, kShore);
  // The ledge: the platform's top edge facing the way the hero comes.
  eGeoEdge* ledge = new eGeoEdge;
  ledge->setName(eString("ledge"));
  ledge->_noCollide = 0;
  ledge->_points = new eGeoArray<ePoint4>(2);
  ledge->_points->data[0] = ePoint4(ePoint3(kLedgeX, kCourseSouth, kLedgeZ), 1);
  ledge->_points->data[1] = ePoint4(ePoint3(kLedgeX, kCourseNorth, kLedgeZ), 1);
  lit->attachChild(ledge, -1);
  new eALBox(ledge, eBox3{{kLedgeX, kCourseSouth, kLedgeZ}, {kLedgeX, kCourseNorth, kLedgeZ}});
  addCourseCameras(lit);
}

void addLakeNodes(eGroup* lit) {
  eRef<eMaterial> bed = checkerMaterial("lakeBed", rgb(120, 110, 80), rgb(100, 92, 70), 8);
  solidBlock("lakeBed", lit, bed, ePoint3(kLakeWest, kLakeSouth, kBed - 20), ePoint3(kShoreEdge, kLakeNorth, kBed));
  eRef<eMaterial> water = checkerMaterial("lakeWater", rgb(40, 110, 160), rgb(50, 125, 175), 16);
  water->_surface.pp = PP_GIRAFFE_WATER;
  solidBlock("lakeWater", lit, water, ePoint3(kLakeWest, kLakeSouth, kWater - 2), ePoint3(kShoreEdge, kLakeNorth, kWater));
  addCourse(lit);
  addLakeWater(lit, kWater, kBed, kCourseSouth, kCourseNorth);
  // It rains over the open water: the zone ends kRainMargin short of the
  // shore, farther than the rain's drops land from the hero and its camera,
  // so that every ring lies on the water.
  eGroup* rain = eKindCast<eGroup>(lit->findNodeByName(eString("rain")));
  eNode* drops = rain->_children[0];
  eBoxZone* wet = zone(lit, "lakeRain", ePoint3(kLakeWest, kLakeSouth, kBed),
                       ePoint3(kShoreEdge - kRainMargin, kLakeNorth, kShore + 1000));
  wet->addEnterAction(eAction(rain, eString("enable"), nullptr, 0, false));
  wet->addEnterAction(eAction(drops, eString("showSystem"), nullptr, 0, false));
  wet->addLeaveAction(eAction(drops, eString("hideSystem"), nullptr, 0, false));

  // The flier hovers south of the shore, out of the hero's ways and views,
  // over the mesh its flight checks against.
  eTransform* pad = placedTransform("flierPad", lit, kFlierAt - ePoint3(0, 0, 60));
  flatBox("+Msh01", pad, rgb(90, 90, 80), ePoint3(30, 30, 5));
  placeObject(lit, "flier", "scripts/lakeFlier.def", kFlierAt);

  // The jetty: entered, it tells the hero to board and the boats to race.
  placeObject(lit, "jetty", "scripts/jetty.def", ePoint3(kJettyX, kJettyY, kShore));
  eNode* jetty = lit->findNodeByName(eString("jetty"));
  zone(lit, "jettyZone", ePoint3(kJettyX - 30, kJettyY - 60, kShore), ePoint3(kJettyX + 30, kJettyY + 60, kShore + 300))
      ->addEnterAction(eAction(jetty, eString("board"), nullptr, 0, true));
  // The boat goes over whatever lies under it: driven out of the lake and
  // its shore it sets the hero ashore there, so that it never carries the
  // hero past the course to the finish.
  zone(lit, "boatBounds", ePoint3(kLakeWest, kLakeSouth, kShore - 30), ePoint3(-kShoreEdge, kLakeNorth, kShore + 300))
      ->addLeaveAction(eAction(jetty, eString("leftLake"), nullptr, 0, false));
  // The boat driven back onto the shore sets the hero ashore once the race
  // is won (the jetty forwards it only then).
  zone(lit, "landing", ePoint3(kShoreEdge, kCourseSouth, kShore), ePoint3(-kShoreEdge, kCourseNorth, kShore + 300))
      ->addEnterAction(eAction(jetty, eString("ashore"), nullptr, 0, false));
  // On the way from the shore to the swamp: the race won and the hero set
  // ashore, a fall restarts the hero here.
  placeCheckpoint(lit, "zib02", ePoint3(kRacePostX, kRacePostY, kShore), kFacingEast);
  // Past the start, the race's clock starts.
  const ePoint3 start = kRaceCentre + ePoint3(0, kRaceRadius, 0);
  zone(lit, "raceStart", start + ePoint3(-250, -300, -100), start + ePoint3(-50, 300, 300))
      ->addEnterAction(eAction(lit->findNodeByName(eString("jetty")), eString("startRace"), nullptr, 0, true));

  const float north = float(M_PI / 2);
  circle(lit, "raceTrack", kRaceCentre, kRaceRadius, north);
  circle(lit, "boatPathL", kRaceCentre, kRaceRadius - kSidePath, north);
  circle(lit, "boatPathR", kRaceCentre, kRaceRadius + kSidePath, north);
  circle(lit, "boatDirL", kRaceCentre, kRaceRadius - kDirSpline, north);
  circle(lit, "boatDirR", kRaceCentre, kRaceRadius + kDirSpline, north);
  // Each computer boat on its lane, a group holding the boat and the spline
  // it walks ("laneN.path"), which starts at its north point as the race does.
  for (int32_t i = 0; i < 3; ++i) {
    const std::string lane = "lane" + std::to_string(i + 1);
    eGroup* group = new eGroup(eString(lane.c_str()), lit);
    circle(group, (lane + ".path").c_str(), kRaceCentre, kLaneRadius[i], north);
    placeObject(group, ("bosman" + std::to_string(i + 1)).c_str(), ("scripts/lakeBoat" + std::to_string(i + 1) + ".def").c_str(),
                kRaceCentre + ePoint3(0, kLaneRadius[i], 0));
  }
}

// The race HUD's frames: a bar either side and a wider one in the middle.
bool writeRaceFrames(const std::string& folder) {
  struct Frame {
    const char* name;
    uint32_t rim, fill;
  };
  for (const Frame& f : {Frame{"misc/powerbars/ramka_prawa.tga", rgb(230, 230, 240), rgb(30, 60, 110)},
                         Frame{"misc/powerbars/ramka_srodkowa_bieg.tga", rgb(240, 220, 120), rgb(40, 50, 90)}}) {
    eRef<eBitmap> bitmap = new eBitmap(64, 32, eBitmap::RGBA8);
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 64; ++x)
        bitmap->setPixel(x, y, (x < 3 || y < 3 || x > 60 || y > 28 ? f.rim : f.fill & 0x00FFFFFFu) | 0xB0000000u);
    const std::vector<uint8_t> bytes = tgaEncode(f.name, bitmap.get());
    if (bytes.empty() || !writeMediaFile(folder, f.name, Bytes(bytes.begin(), bytes.end()))) return false;
  }
  return true;
}

// The boat's engine, a looped hum, and its splash, a burst of noise.
bool writeBoatSounds(const std::string& folder) {
  std::vector<int16_t> engine(2205), splash(11025);
  for (size_t i = 0; i < engine.size(); ++i)
    engine[i] = int16_t(6000 * std::sin(2 * M_PI * 110 * double(i) / 22050) + 2000 * std::sin(2 * M_PI * 330 * double(i) / 22050));
  uint32_t seed = 7;
  for (size_t i = 0; i < splash.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    splash[i] = int16_t(double(int32_t(seed >> 16 & 0x7FFF) - 16384) * 0.6 * double(splash.size() - i) / double(splash.size()));
  }
  WavSpec looped;
  looped.data = pcm16(engine);
  looped.sampler = true;
  looped.loopEnd = uint32_t(engine.size());
  WavSpec once;
  once.data = pcm16(splash);
  const std::vector<uint8_t> a = wavBytes(looped), b = wavBytes(once);
  return writeMediaFile(folder, "sound/objects/motorowka/engine.wav", Bytes(a.begin(), a.end())) &&
         writeMediaFile(folder, "sound/objects/motorowka/splash.wav", Bytes(b.begin(), b.end()));
}

// The caustic's 32 frames: bright ripples on blue that move a step a
// frame and come round after the last; the torpedo sight's mask, a quarter
// of the view, clear within a circle about the screen's centre (its texel
// (1, 1)) and black beyond.
bool writeWaterPictures(const std::string& folder) {
  constexpr int32_t kSide = 64;
  const auto write = [&](const std::string& name, const eRef<eBitmap>& bitmap) {
    const std::vector<uint8_t> bytes = tgaEncode(name.c_str(), bitmap.get());
    return !bytes.empty() && writeMediaFile(folder, name.c_str(), Bytes(bytes.begin(), bytes.end()));
  };
  for (int32_t i = 0; i < 32; ++i) {
    eRef<eBitmap> frame = new eBitmap(kSide, kSide, eBitmap::RGBA8);
    const double phase = 2 * M_PI * i / 32;
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) {
        const double w = std::sin(2 * M_PI * x / kSide * 2 + phase) * std::sin(2 * M_PI * y / kSide * 2 - phase);
        const uint32_t v = uint32_t(150 + 100 * w * w);
        frame->setPixel(x, y, 0xFF000000u | std::min(255u, v + 60) << 16 | v << 8 | v * 2 / 3);
      }
    char name[32];
    std::snprintf(name, sizeof name, "misc/caustic/caust%.2i.tga", i);
    if (!write(name, frame)) return false;
  }
  eRef<eBitmap> mask = new eBitmap(kSide, kSide, eBitmap::RGBA8);
  for (int32_t y = 0; y < kSide; ++y)
    for (int32_t x = 0; x < kSide; ++x) {
      const double r = std::hypot(kSide - 1 - x, kSide - 1 - y) / kSide;
      mask->setPixel(x, y, r < 0.8 ? 0x00000000u : 0xFF000000u);
    }
  return write("misc/torpeda_mode.tga", mask);
}

// The platform's bell: its mesh holds a box emitter (full volume within
// 150 of it, silent past 600 on each axis) and a directional one, on which
// a looped hum and a one-shot chime play when it is rung.
bool writeBell(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> bell = new eGroup(eString("lakeBell"), nullptr);
  flatBox("lakeBellBody", bell, rgb(220, 180, 60), ePoint3(20, 20, 40));
  eSndEmiterBox* box = new eSndEmiterBox(150, 150, 150, 600, 600, 600);
  box->setName(eString("boxEmiter"));
  bell->attachChild(box, -1);
  eSndEmiterDir* dir = new eSndEmiterDir(200, 1, 1500, 0.25f);
  dir->setName(eString("dirEmiter"));
  bell->attachChild(dir, -1);
  std::vector<int16_t> hum(2205), chime(11025);
  for (size_t i = 0; i < hum.size(); ++i) hum[i] = int16_t(7000 * std::sin(2 * M_PI * 220 * double(i) / 22050));
  for (size_t i = 0; i < chime.size(); ++i)
    chime[i] = int16_t(9000 * std::sin(2 * M_PI * 880 * double(i) / 22050) * double(chime.size() - i) / double(chime.size()));
  WavSpec looped;
  looped.data = pcm16(hum);
  looped.sampler = true;
  looped.loopEnd = uint32_t(hum.size());
  WavSpec once;
  once.data = pcm16(chime);
  const std::vector<uint8_t> a = wavBytes(looped), b = wavBytes(once);
  return writeMediaFile(folder, "build/win32/objects/lakeBell.ar", archiveBytes(bell.get())) &&
         writeMediaFile(folder, "sound/objects/lake/hum.wav", Bytes(a.begin(), a.end())) &&
         writeMediaFile(folder, "sound/objects/lake/chime.wav", Bytes(b.begin(), b.end()));
}

bool writeLakeFiles(const std::string& folder) {
  eKeepCurrentScene keep;
  eRef<eGroup> boat = new eGroup(eString("lakeBoat"), nullptr);
  flatBox("lakeBoatHull", boat, rgb(200, 60, 40), ePoint3(30, 70, 15));
  if (!writeMediaFile(folder, "build/win32/objects/lakeBoat.ar", archiveBytes(boat.get())) || !writeRaceFrames(folder) ||
      !writeBoatSounds(folder) || !writeWaterPictures(folder) ||
      !writeBell(folder) || !writeLakeWater(folder) || !writeLakeBinoculars(folder) ||
      !writeBoxProp(folder, {"lakeFlier", "lakeFlier", "CCylinder01", rgb(110, 130, 90), ePoint3(15, 15, 10)}))
    return false;
  return writeLevelScripts(folder, "lake");
}

}  // namespace

bool writeLakeMedia(const std::string& folder) {
  // The finish on the shore beyond the pool, which only the course reaches:
  // the floor's straight north of the start ends in the void.
  const FinishPlace finish{ePoint3(kFinishX, kFinishY, kShore),
                           eBox3{ePoint3(kFinishX, kCourseSouth, kShore), ePoint3(kFinishShoreEast, kCourseNorth, kShore + 300)}};
  return writeFrame(folder, "lake", addLakeNodes, &finish) && writeLakeFiles(folder);
}

}  // namespace demo

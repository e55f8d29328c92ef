/*
 * Builds a small level from triangle meshes with static collision boxes, feeds pad 0 from a table
 * of rows, and records the hero's messages and its emitter's plays so hero tests can check them.
 * The anonymous helpers turn rectangles into triangle pairs, and addSurface wraps them in a named
 * mesh with a material and a bounding box; the TestLevel constructor, addBlock and addWedge all
 * build through it. HeroWorldTest::SetUp saves the random seed, the debug-key counts and the
 * current scene, then makes the scene and the level; TearDown ends the hero, deletes the level and
 * restores what was saved. makeHero must come before placeHero, history and events, which all
 * dereference hero. NamedSamples points the sound back-end variable at the sound-off device while
 * it lives and registers silent samples by name.
 */
#include "tests/game/support/hero_world.h"

#include <stdlib.h>

#include <cmath>

#include "app/KeyBindings.h"
#include "app/Pad.h"
#include "app/PadGadget.h"
#include "app/WindowServices.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "core/io/Archive.h"
#include "core/lang/Msg.h"
#include "core/math/Random.h"
#include "game/hero/History.h"
#include "jix/CompileScript.h"
#include "render/Material.h"
#include "scene/Cache.h"
#include "scene/DebugKeys.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"

namespace {

// Two triangles facing up over x0..x1, y0..y1 at height z.
void addQuadZ(std::vector<Triangle>& out, float x0, float y0, float x1, float y1, float z) {
  // With x1 > x0 and y1 > y0, both triangles wind counterclockwise seen from +z, so their normals
  // face up; boxTriangles also uses this for the bottom face, which therefore faces +z as well.
  const ePoint3 a(x0, y0, z), b(x1, y0, z), c(x0, y1, z), d(x1, y1, z);
  out.push_back({a, b, c});
  out.push_back({b, d, c});
}

// A vertical rectangle on the plane y = y over x0..x1, z0..z1.
void addWallY(std::vector<Triangle>& out, float x0, float x1, float y, float z0, float z1) {
  // With x1 > x0 and z1 > z0 this winding gives a normal toward -y, so both y walls of a box face
  // -y.
  const ePoint3 a(x0, y, z0), b(x1, y, z0), c(x0, y, z1), d(x1, y, z1);
  out.push_back({a, b, c});
  out.push_back({b, d, c});
}

// A vertical rectangle on the plane x = x over y0..y1, z0..z1.
void addWallX(std::vector<Triangle>& out, float x, float y0, float y1, float z0, float z1) {
  // With y1 > y0 and z1 > z0 this winding gives a normal toward +x.
  const ePoint3 a(x, y0, z0), b(x, y1, z0), c(x, y0, z1), d(x, y1, z1);
  out.push_back({a, b, c});
  out.push_back({b, d, c});
}

// The twelve triangles of a closed box.
std::vector<Triangle> boxTriangles(const ePoint3& lo, const ePoint3& hi) {
  std::vector<Triangle> out;
  // Top, bottom, the two y walls, then the two x walls: six quads of two triangles each.
  addQuadZ(out, lo.x, lo.y, hi.x, hi.y, hi.z);
  addQuadZ(out, lo.x, lo.y, hi.x, hi.y, lo.z);
  addWallY(out, lo.x, hi.x, lo.y, lo.z, hi.z);
  addWallY(out, lo.x, hi.x, hi.y, lo.z, hi.z);
  addWallX(out, lo.x, lo.y, hi.y, lo.z, hi.z);
  addWallX(out, hi.x, lo.y, hi.y, lo.z, hi.z);
  return out;
}

// A surface of one physics property under parent, with a STATIC box around
// its triangles when they are in world space.
eTriMesh* addSurface(eGroup* parent, const char* name, const std::vector<Triangle>& triangles, uint32_t pp,
                     bool world = true) {
  // The mesh is attached to parent before the box is made, so the caller gets back a mesh that is
  // already in the tree.
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString(name));
  mesh->setGeoSet(triangleSet(triangles));
  eMaterial* material = new eMaterial(nullptr);
  // The physics property is what tells the surfaces apart; 0 is used for plain ground throughout
  // the level.
  material->_surface.pp = pp;
  mesh->setMaterial(material);
  parent->attachChild(mesh, -1);
  // The bounds come from the raw vertex coordinates, so they are right only when the mesh's world
  // transform is the identity; the carrier plate passes false and sets its box by hand.
  if (world) {
    // Reads triangles[0], so the list must not be empty.
    ePoint3 lo = triangles[0][0], hi = lo;
    for (const Triangle& t : triangles)
      for (const ePoint3& p : t) {
        lo = pointMin(lo, p);
        hi = pointMax(hi, p);
      }
    // A flat quad gives a box of zero thickness: the floor's bounds are (-2000, -2000, 0) to
    // (2000, 2000, 0).
    new eALBox(mesh, eBox3{lo, hi});
  }
  return mesh;
}

// Used only to turn degrees into radians.
constexpr float kPi = 3.14159265f;

}  // namespace

TestLevel::TestLevel(eGroup* root_) : root(root_) {
  std::vector<Triangle> t;
  addQuadZ(t, -2000, -2000, 2000, 2000, 0);
  addSurface(root, "floor", t, 0);
  // Each strip is 200 wide in x from x0, spans y -100..100 and sits at z 1, just above the floor;
  // ice, for example, covers x 200..400.
  const struct {
    const char* name;
    float x0;
    uint32_t pp;
  } strips[] = {{"ice", 200, 1}, {"hurtGround", 500, PP_HURT_GROUND}, {"lava", 800, 0x2000000D}};
  for (const auto& s : strips) {
    // The vector is reused, so it is cleared before each new surface.
    t.clear();
    addQuadZ(t, s.x0, -100, s.x0 + 200, 100, 1);
    addSurface(root, s.name, t, s.pp);
  }
  addSurface(root, "killWater", boxTriangles({1100, -150, 0}, {1400, 150, 50}), PP_KILL_WATER);
  // The ramp rises over 400 toward -x, the slope over 300 toward +y.
  const float ramp = 400 * std::tan(20 * kPi / 180), slope = 300 * std::tan(40 * kPi / 180);
  // ramp = 400 · tan 20° ≈ 145.6, so the edge at x -600 is about 145.6 high; both triangles wind
  // to face upward.
  addSurface(root, "ramp20",
             {{ePoint3(-200, -100, 0), ePoint3(-200, 100, 0), ePoint3(-600, -100, ramp)},
              {ePoint3(-200, 100, 0), ePoint3(-600, 100, ramp), ePoint3(-600, -100, ramp)}},
             0);
  // slope = 300 · tan 40° ≈ 251.7 at y 600; both triangles face upward.
  addSurface(root, "slope40",
             {{ePoint3(-100, 300, 0), ePoint3(100, 300, 0), ePoint3(-100, 600, slope)},
              {ePoint3(100, 300, 0), ePoint3(100, 600, slope), ePoint3(-100, 600, slope)}},
             0);
  t.clear();
  // A single two-sided-less face, 400 wide and 300 high, rather than a closed box.
  addWallY(t, -200, 200, -400, 0, 300);
  addSurface(root, "wall", t, 0);
  addSurface(root, "step20", boxTriangles({-300, -900, 0}, {-100, -700, 20}), 0);
  addSurface(root, "step40", boxTriangles({100, -900, 0}, {300, -700, 40}), 0);
  // The platform ends at x 2000, flush with the floor's edge, so stepping off it leads over the
  // void.
  addSurface(root, "platform", boxTriangles({1700, -1000, 0}, {2000, -600, 60}), 0);
  t.clear();
  // Two 100-high faces at y 1000 and y 1200; the ceiling below spans the 200 between them at their
  // full height.
  addWallY(t, -1000, -600, 1000, 0, 100);
  addWallY(t, -1000, -600, 1200, 0, 100);
  addSurface(root, "corridorWalls", t, 0);
  t.clear();
  addQuadZ(t, -1000, 1000, -600, 1200, 100);
  addSurface(root, "corridorCeiling", t, 0);
  carrier = new ePivot(eString("carrier"), root);
  carrier->_local.position = ePoint3(-1200, -1200, 0);
  // The previous world transform is set equal to the current one, so the pivot starts with no
  // frame-to-frame difference.
  carrier->_world = carrier->_prevWorld = carrier->_local;
  carrier->setInitialSRP(carrier->_local);
  t.clear();
  // Plate coordinates are local to the pivot: -100..100 at z 10.
  addQuadZ(t, -100, -100, 100, 100, 10);
  carrierPlate = addSurface(carrier, "carrierPlate", t, 0, false);
  // The hand-made box is the plate placed at the pivot, (-1200, -1200) ± 100 at z 10, because
  // addSurface was told not to compute one.
  new eALBox(carrierPlate, eBox3{{-1300, -1300, 10}, {-1100, -1100, 10}});
}

void TestLevel::moveCarrier() {
  // A turn of θ about z is the quaternion (0, 0, sin θ/2, cos θ/2); dividing degrees·π by 360
  // gives θ/2 in radians, about 0.00873 for 1 degree.
  const float half = kCarrierTurnDegrees * kPi / 360;
  const eQuat turn(0, 0, std::sin(half), std::cos(half));
  eSRP& local = carrier->_local;
  // The turn is composed with the accumulated rotation, so after n frames the carrier has turned n
  // degrees.
  local.rotation.setProduct(turn, local.rotation);
  // Only x changes: after 100 frames the pivot is at x -700.
  local.position.x += kCarrierStep;
  carrier->markBoundDirty();
  // The plate's box follows its centre; the turn keeps it within 142 of it.
  const ePoint3 centre = local.position + ePoint3(0, 0, 10);
  // 142 is just over the plate's half-diagonal, 100·√2 ≈ 141.4, which bounds the corners at every
  // angle; the box stays flat at the plate's height.
  carrierPlate->getALBox()->setBounds(centre.x - 142, centre.y - 142, centre.z, centre.x + 142, centre.y + 142,
                                      centre.z);
}

eTriMesh* TestLevel::addBlock(const char* name, const ePoint3& lo, const ePoint3& hi, uint32_t pp, eGroup* parent) {
  // The box is computed from world coordinates, so a non-null parent must have the identity as its
  // world transform.
  return addSurface(parent ? parent : root, name, boxTriangles(lo, hi), pp);
}

eTriMesh* TestLevel::addWedge(const char* name, float x0, float x1, float foot, float height, float degrees) {
  // The top edge sits height / tan(degrees) behind the foot; height 100 at 45 degrees puts it at
  // foot + 100. At 0 degrees the tangent is 0 and the depth is unbounded.
  const float back = foot + height / std::tan(degrees * kPi / 180);
  const ePoint3 f0(x0, foot, 0), f1(x1, foot, 0), t0(x0, back, height), t1(x1, back, height), b0(x0, back, 0),
      b1(x1, back, 0);
  // Eight triangles: two for the slope, two for the vertical back, two for the bottom and one
  // triangle for each side.
  return addSurface(root, name,
                    {{f0, f1, t0}, {f1, t1, t0}, {b0, t0, t1}, {b0, t1, b1}, {f0, b0, b1}, {f0, b1, f1},
                     {f0, t0, b0}, {f1, b1, t1}},
                    0);
}

ScriptedPad::ScriptedPad(std::vector<Row> rows_) : rows(std::move(rows_)) {
  // The bindings, the window handle and the fake are all set up before initInputDevices, the same
  // order the yes/no fixture uses.
  setDefaultKeyBindings();
  setWindowHandle(eWindowHandle(0x400001));
  fake.attach();
  initInputDevices();
}

ScriptedPad::~ScriptedPad() {
  // Teardown runs in the reverse order of the constructor.
  shutdownInputDevices();
  setWindowHandle(eWindowHandle::none);
  // Pad 0 keeps its last state past the devices: the next test starts at rest.
  *getPad(0) = ePadDevice();
  // The face buttons' release latches are cleared too, so a button held at the end of one test
  // does not carry into the next.
  clearReleaseLatches(kPadFaceButtons);
}

void ScriptedPad::play(int32_t frame) {
  const Row* row = nullptr;
  // Rows are scanned in vector order and the last one with frame ≤ the current frame wins, so rows
  // should be sorted by frame. With rows at 0 and 10, frame 5 plays row 0 and frame 12 plays row
  // 10.
  for (const Row& r : rows)
    if (r.frame <= frame) row = &r;
  eJoyState2& state = fake.pads[0].state;
  // The state is cleared every frame, so a button missing from the row counts as released. Before
  // the first row's frame the stick is centred and no button is down.
  state = eJoyState2{};
  if (row) {
    // The default bindings read the left stick from lX and -lY, the right one
    // from -lRx and lRy.
    state.lX = int32_t(row->leftX * 1000);
    state.lY = int32_t(-row->leftY * 1000);
    state.lRx = int32_t(-row->rightX * 1000);
    state.lRy = int32_t(row->rightY * 1000);
    // Bit b of the row's mask sets button b to 0x80; DirectInput treats a set high bit as pressed.
    for (int32_t b = 0; b < 32; ++b)
      if (row->buttons & (1u << b)) state.rgbButtons[b] = 0x80;
  }
  // The poll runs after the state is written, so the pad code sees this frame's row.
  pollInputDevices();
}

bool TestLevel::writeScene(const char* path) {
  // keep holds on to the current scene for the whole call and restores it when it goes out of
  // scope.
  eKeepCurrentScene keep;
  eRef<eScene> scene = new eScene;
  // The level object lives on the stack, but its meshes are attached to the scene, and the scene
  // is what gets saved.
  TestLevel level(scene);
  return eArchive::saveObject(path, scene, kSceneFileVersion, false);
}

int32_t RecordingHero::handleMessage(eMsg* m) {
  // _frame points at the test's counter and is read when the message arrives, so messages during a
  // step carry that step's already-incremented frame.
  events.push_back({m->getName().c_str(), *_frame});
  return Actor::handleMessage(m);
}

eSound* RecordingEmitter::play(eSample* sample, float volume, float pitch, float) {
  // A null sample is logged as the empty name; no sound is ever returned.
  plays.push_back({sample ? sample->getName().c_str() : "", volume, pitch});
  return nullptr;
}

std::string HeroWorldTest::heroScript(const std::string& lines) {
  // The given lines go inside the actor body, after the cylinder props and the eHistory gadget and
  // before the default Idle state.
  return "?actor Hero {\n"
         "  prop misc.cylinder.radius = 30\n"
         "  prop misc.cylinder.height = 115\n"
         "  gadget eHistory history\n" +
         lines + "\n  default state Idle { }\n}\n";
}

void HeroWorldTest::SetUp() {
  // The current scene is saved before this test creates its own.
  _previousScene = eScene::getCurrent();
  _oldSeed = g_randomSeed;
  g_randomSeed = kSeed;
  // All 256 debug-key counts are saved and zeroed so that no test sees keys left over from
  // another.
  for (int key = 0; key < 256; ++key) {
    _oldDebugKeys[key] = getDebugKeyCount(key);
    setDebugKeyCount(key, 0);
  }
  scene = new eScene;
  // TearDown deletes through the private _level, so a test that changes the protected level does
  // not change which object is freed.
  _level = level = new TestLevel(new eGroup(eString("level"), scene));
}

void HeroWorldTest::TearDown() {
  if (hero) {
    // The hero is ended while the scene is still alive and is then detached from it.
    hero->end();
    scene->detachChild(hero);
  }
  // Only the TestLevel struct is freed here; its meshes belong to the scene, which is released on
  // the next line.
  delete _level;
  scene = nullptr;
  eScene::setCurrent(_previousScene);
  g_randomSeed = _oldSeed;
  for (int key = 0; key < 256; ++key) setDebugKeyCount(key, _oldDebugKeys[key]);
}

RecordingHero* HeroWorldTest::makeHero(const std::string& lines, const ePoint3& p, bool withEmitter,
                                       const std::function<void(RecordingHero*)>& prepare,
                                       const std::function<void(Namespace*)>& editScript) {
  hero = new RecordingHero(eString("hero"), scene, &frame);
  // Both the local and the world position are set, so the hero is at p before any update runs.
  hero->_local.position = hero->_world.position = p;
  // Where the restart puts it back.
  hero->setInitialSRP(hero->_local);
  if (withEmitter) {
    emitter = new RecordingEmitter;
    emitter->setName(eString("heroSound"));
    hero->attachChild(emitter, -1);
  }
  // prepare runs before the script is compiled and bound, so any children it adds are already
  // present when the hero begins.
  if (prepare) prepare(hero);
  eRef<eRefCounter> compiled = compileScript(heroScript(lines).c_str());
  if (editScript) editScript(eKindCast<Namespace>(compiled.get()));
  hero->bindScript(eKindCast<Namespace>(compiled.get()));
  hero->begin();
  // Handles the collision requests made by begin before the reset enters the hero's states.
  scene->getCollisionMgr().processRequests();
  hero->reset(nullptr);
  // A hero always plays a track, and a paused actor's script does not run.
  hero->resumeAnimation();
  return hero;
}

// Relies on heroScript always declaring an eHistory; the cast is unchecked.
eHistory* HeroWorldTest::history() const { return static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo)); }

void HeroWorldTest::placeHero(const ePoint3& p) {
  hero->_local.position = hero->_world.position = p;
  hero->markBoundDirty();
  // A hero without a collision box is still moved; only the box update is skipped.
  if (eALBox* box = hero->getALBox()) box->setCentre(p);
}

void HeroWorldTest::placeHeroInBox(const ePoint3& p, float half) {
  placeHero(p);
  // Requires a collision box. The cube is centred on p, so half 10 at z 50 spans z 40..60 rather
  // than standing on p.
  hero->getALBox()->setBounds(p.x - half, p.y - half, p.z - half, p.x + half, p.y + half, p.z + half);
}

void HeroWorldTest::holdStick(ePadGadget* pad, float x, float y) {
  pad->_stick = ePoint3(x, y, 0);
  // No clamping is applied: (0.6, 0.8) gives length 1, while (1, 1) gives about 1.414.
  pad->_stickLength = std::sqrt(x * x + y * y);
}

void HeroWorldTest::step(int32_t frames, const std::function<void(int32_t)>& during) {
  // Each frame runs in this order: the carrier moves, the frame number goes up, the pad plays, the
  // scene updates with dt 1 and a clock that grows by 1, then during runs. The first step
  // therefore plays row frame 1 at time 1.
  for (int32_t i = 0; i < frames; ++i) {
    level->moveCarrier();
    ++frame;
    if (pad) pad->play(frame);
    scene->update(1, time += 1);
    if (during) during(frame);
  }
}

std::string HeroWorldTest::events(const char* prefix) const {
  std::string out;
  for (const RecordingHero::Event& e : hero->events)
    if (e.name.rfind(prefix, 0) == 0) out += (out.empty() ? "" : " ") + e.name + "@" + std::to_string(e.frame);
  return out;
}

void HeroWorldTest::clearEvents() { hero->events.clear(); }

NamedSamples::NamedSamples(std::initializer_list<const char*> names) {
  const char* old = getenv("ZIB2_SOUND");
  // _hadBackend tells an unset variable apart from one set to an empty string, so the destructor
  // can restore either case exactly.
  _hadBackend = old != nullptr;
  if (old) _oldBackend = old;
  // The variable is set before the device is opened.
  setenv("ZIB2_SOUND", "none", 1);
  eAudio::initSoundDevice(0);
  // 64 16-bit mono samples at 22050 Hz: 128 bytes of silence, about 2.9 ms. Every name gets its
  // own sample made from this one buffer.
  const int16_t silence[64] = {};
  for (const char* name : names) {
    eWave wave;
    wave.fromMemory(silence, makeWaveFormat(22050, 16, 1), sizeof silence, 0, 0);
    wave.name = eString(name);
    eRef<eSample> sample = new eSample(wave, false, false);
    eAudio::registerSample(sample);
  }
}

NamedSamples::~NamedSamples() {
  // The samples are released before the device they were registered with is shut down.
  eAudio::releaseAllSamples();
  eAudio::shutdownSoundDevice();
  if (_hadBackend)
    setenv("ZIB2_SOUND", _oldBackend.c_str(), 1);
  else
    unsetenv("ZIB2_SOUND");
}

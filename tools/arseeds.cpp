// arseeds DIR: writes small archives made with the engine's own writer, the
// seed corpus of the archive fuzz target (fuzz/corpus/archive).
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "anim/BlockIndexCtrl.h"
#include "anim/ComponentCtrl.h"
#include "anim/ExtraCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/LookAtCtrl.h"
#include "anim/MorpherMod.h"
#include "anim/MultiCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "anim/PhyTriMesh.h"
#include "anim/Track.h"
#include "audio/EmitterKinds.h"
#include "audio/SoundGadget.h"
#include "collision/ALBox.h"
#include "collision/CollisionFlags.h"
#include "collision/CollisionMesh.h"
#include "collision/CollisionMgr.h"
#include "collision/CollisionPrimitive.h"
#include "collision/GroundTest.h"
#include "collision/HullShapes.h"
#include "collision/Shapes.h"
#include "collision/TouchSensor.h"
#include "collision/Zone.h"
#include "core/io/Archive.h"
#include "core/lang/GeoArray.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/PathCamCtrl.h"
#include "game/levelactors/Baseball.h"
#include "game/levelactors/BaseballBieg.h"
#include "game/levelactors/BombaExplodujaca.h"
#include "game/levelactors/BonusBieg.h"
#include "game/levelactors/Bullet.h"
#include "game/levelactors/Dzwig.h"
#include "game/levelactors/Gravitation.h"
#include "game/levelactors/Kolec.h"
#include "game/levelactors/LinkToObject.h"
#include "game/levelactors/Motorowki.h"
#include "game/levelactors/ReadySteadyGo.h"
#include "game/levelactors/RollCtrl.h"
#include "game/levelactors/Spider.h"
#include "game/levelactors/SwitelikZib.h"
#include "game/npc/AStar.h"
#include "game/npc/BeeAttack.h"
#include "game/npc/Boids.h"
#include "game/npc/Butterfly.h"
#include "game/npc/DirAttack.h"
#include "game/npc/DirectionCtrl.h"
#include "game/npc/EmptyCtrl.h"
#include "game/npc/EnemyMapUpgrader.h"
#include "game/npc/FloatObject.h"
#include "game/npc/Flock.h"
#include "game/npc/FollowWPF.h"
#include "game/npc/GroupCtrl.h"
#include "game/npc/GroupManager.h"
#include "game/npc/HitForceCtrl.h"
#include "game/npc/KasztanCtrl.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/NeckCtrl.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "game/npc/PathFinder.h"
#include "game/npc/Plaszczka.h"
#include "game/npc/SplineBase.h"
#include "game/npc/SplineFly.h"
#include "game/npc/SplineSwim.h"
#include "game/npc/SplineWalk.h"
#include "game/npc/StrafeCtrl.h"
#include "game/npc/Szczeki.h"
#include "game/npc/Targeting.h"
#include "game/npc/TeleportCtrl.h"
#include "game/npc/Walk.h"
#include "hud/Font.h"
#include "hud/LetterWriter.h"
#include "hud/Ortho2D.h"
#include "hud/PowerBar.h"
#include "hud/Speaking.h"
#include "hud/UI.h"
#include "jix/Actor.h"
#include "jix/Anim.h"
#include "jix/ControlInstructions.h"
#include "jix/Float.h"
#include "jix/GadgetInstructions.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/State.h"
#include "jix/Timer.h"
#include "particle/ActorUtils.h"
#include "particle/Caustic.h"
#include "particle/Depthless.h"
#include "particle/Electricity.h"
#include "particle/FootPrints.h"
#include "particle/GlobalCtrl.h"
#include "particle/LinearCtrl.h"
#include "particle/Lisajoux.h"
#include "particle/Marks.h"
#include "particle/MotionTrail.h"
#include "particle/ParticleCtrlGadget.h"
#include "particle/ParticleCtrls.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleGeometry.h"
#include "particle/ParticleManager.h"
#include "particle/ParticleSet.h"
#include "particle/Rain.h"
#include "particle/RealTimeClock.h"
#include "particle/SkyManager.h"
#include "particle/Snow.h"
#include "particle/TorpedoMode.h"
#include "particle/WaterCircles.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/ShadowPass.h"
#include "render/ShadowVolume.h"
#include "render/TexImageEvaluator.h"
#include "render/WaterTexGen.h"
#include "scene/ProcGeo.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/WSGroup.h"
#include "scene/XRef.h"
#include "tools/HostileArchives.h"
#include "zib2/game/QuickSave.h"
#include "zib2/menu/Menu.h"

#include "core/lang/Startup.h"

namespace {

std::string g_dir;

void writeBytes(const char* name, const uint8_t* data, size_t size) {
  const std::string path = g_dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size) {
    std::fprintf(stderr, "arseeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

void writeArchive(const char* name, eArchive& ar) { writeBytes(name, ar.data(), size_t(ar.length())); }

void writeBytes(const char* name, const hostile_archive::Bytes& bytes) { writeBytes(name, bytes.data(), bytes.size()); }

void seed(const char* name, eObject* root, int32_t version = 137) {
  eArchive ar;
  ar.beginSave(version, false);
  ar.serializeObject(&root);
  ar.SaveClose();
  writeArchive(name, ar);
}

template <class T>
eRef<T> filled(int32_t n) {
  eRef<T> array = new T(n);
  std::memset(static_cast<void*>(array->data), 0x3F, size_t(n) * sizeof(*array->data));
  return array;
}

// Declares each gadget in the script's root state, one slot each in order,
// with the actor holding the instances.
void declareInRoot(Namespace* script, Actor* actor, const std::vector<std::pair<const char*, Gadget*>>& gadgets) {
  for (const auto& [name, gadget] : gadgets) {
    GadgetDecl decl;
    decl.name = eString(name);
    decl.type = gadget->getTypeInfo();
    decl.slot = script->_gadgets.count;
    script->_gadgets.append(decl);
    gadget->setName(decl.name);
    gadget->_owner = actor;
    actor->_gadgets.append(gadget);
  }
  script->_gadgetSlots = script->_gadgets.count;
}

// An actor of the "door.def" script in level whose look-at gadget (the
// script's declaration decl) turns its bone "Dummy01".
Actor* lookingActor(const char* name, eGroup* level, Namespace* script, const GadgetDecl& decl) {
  Actor* actor = new Actor(eString(name), level);
  actor->_script = script;
  actor->_scriptName = eString("door.def");
  new eTransform(eString("Dummy01"), actor);
  eLookAtCtrl* look = new eLookAtCtrl;
  look->setName(decl.name);
  actor->_gadgets.append(look);
  return actor;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: arseeds DIR\n");
    return 2;
  }
  g_dir = argv[1];
  coreStartup();

  seed("null", nullptr);
  eRef<eRefCounter> plain = new eRefCounter;
  seed("refcounter", plain);
  seed("ushort", filled<eGeoArray<uint16_t>>(3));
  seed("point2", filled<eGeoArray<ePoint2>>(2));
  seed("point3", filled<eGeoArray<ePoint3>>(2));
  seed("point4", filled<eGeoArray<ePoint4>>(1));
  seed("abb", filled<eGeoArray<eABB>>(1));
  seed("phyvertex", filled<eGeoArray<ePhyVertex>>(2));
  seed("uint", filled<eGeoArray<uint32_t>>(2));
  eRef<e3fXArray> empty = new e3fXArray;
  seed("e3fx-empty", empty);
  // Version 6 read whole from 150 bytes has a reference count; from other
  // sizes it has none, and versions 7 to 10 never have one.
  seed("v6-150", filled<eGeoArray<uint16_t>>(63), 6);
  seed("v10", filled<eGeoArray<uint16_t>>(1), 10);


  // Messages: senders, shared string blocks, nested and repeated objects.
  eString name("shared name");
  eRef<eRefMsg> outer = new eRefMsg(name, nullptr);
  eRef<eStringMsg> inner = new eStringMsg;
  inner->_name = name;
  inner->_arg = name;
  inner->_sender = outer;
  eRef<eRefMsg> middle = new eRefMsg(eString("middle"), new eString2(name));
  middle->_sender = inner;
  outer->_arg = middle.get();
  outer->_sender = outer;
  seed("messages", outer);
  outer->_arg = nullptr;
  eRef<eIntMsg> number = new eIntMsg(eString("n"), 7);
  eRef<eFloat> box = new eFloat(1.5f);
  number->_sender = box;
  seed("intmsg", number);
  eRef<eFloatPair> pairValue = new eFloatPair(0.5f, 10);
  seed("floatpair", pairValue);
  eRef<eRefMsg> shiftTo = new eRefMsg(eString("shift"), new eFloatTriple(1, -2, 3));
  seed("floattriple-msg", shiftTo);
  eRef<eRefMsg> holder = new eRefMsg(eString("geo"), filled<e3fXArray>(2));
  seed("refmsg-array", holder);

  // A level: transforms, a pivot with tracks and two playing states, a box in
  // the axis lists, actors' list and colours; and the same at old versions.
  {
    eRef<eScene> scene = new eScene;
    scene->_description = "seed";
    eTransform* t = new eTransform(eString("t"), scene);
    t->_local.position = ePoint3(1, 2, 3);
    ePivot* p = new ePivot(eString("p"), t);
    p->_tracks.append(new eTrack(eString("walk"), 0, 10, LT_REPEAT));
    p->_tracks.append(new eTrack(eString("run"), 10, 20, LT_SINGLE));
    p->play(0, 0, 0);
    p->play(1, 5, 0);
    p->addObject(new eFloat(2));
    eGroup* g = new eGroup(eString("g"), p);
    new eALBox(new eNode(eString("a"), g), eBox3{{0, 0, 0}, {1, 1, 1}});
    new eALBox(new eNode(eString("b"), scene), eBox3{{0.5f, 0, 0}, {2, 1, 1}});
    scene->update(1, 0);
    seed("scene", scene);
    seed("scene-v128", scene, 128);
    seed("scene-v114", scene, 114);
    seed("scene-v100", scene, 100);
  }

  // Boxes made by requests: an ENTRY box listing its partners, a BULLET box
  // that entered around it with its owner's overlaps, both above the
  // allocator's mark.
  {
    eRef<eScene> scene = new eScene;
    eGroup* hero = new eGroup(eString("hero"), scene);
    new eALBox(new eNode(eString("wall"), scene), eBox3{{0.5f, 0, 0}, {2.5f, 1, 1}});
    new eALBox(new eNode(eString("floor"), scene), eBox3{{-5, -5, -1}, {5, 5, 0.5f}});
    eRef<AxisListEntryRequest> request = new AxisListEntryRequest;
    request->_node = hero;
    const float bounds[6] = {-1, -1, -1, 1, 1, 1};
    std::memcpy(request->_bounds, bounds, sizeof bounds);
    eRef<eGroup> stone = new eGroup(eString("stone"), nullptr);
    request->_extraNodes.append(stone);
    eCollisionMgr& mgr = scene->_collisionMgr;
    mgr._requests.append(request);
    mgr.processRequests();
    mgr.setBulletOwner(hero->getALBox());
    scene->attachChild(stone, -1);
    mgr.setBulletOwner(nullptr);
    stone->getALBox()->setCentre(ePoint3(0.2f, 0.1f, 0));
    seed("scene-requests", scene);
  }

  // Level parts: a textured mesh with a palette bitmap in a world-space
  // group, a proxy, and an external reference with its manager and target.
  {
    eRef<eScene> scene = new eScene;
    eRef<eBitmap> bitmap = new eBitmap(4, 2, eBitmap::PAL8_RGBA8);
    std::memset(bitmap->_pixels, 1, size_t(bitmap->getDataSize()));
    std::memset(bitmap->_palette, 0x7F, eBitmap::kPaletteSize);
    bitmap->_name = "tex\\seed.tga";
    eRef<eMaterial> material = new eMaterial(new eTexture(bitmap));
    material->_state = new eMaterialState;
    eWSGroup* ws = new eWSGroup;
    scene->attachChild(ws, -1);
    eTriMesh* mesh = new eTriMesh(eString("mesh"), ws, material, eBox3{{0, 0, 0}, {1, 1, 1}});
    mesh->setGeoSet(new eGeoSet);
    eProxy* proxy = new eProxy;
    proxy->setName(eString("enemy1"));
    proxy->_fileName = "\\enemy.def";
    proxy->_category = eProxy::ENEMY;
    scene->attachChild(proxy, -1);
    eRef<eXRefTarget> target = new eXRefTarget;
    target->_fileName = "build/win32/tree.ar";
    target->_root = new eScene;
    eScene::setCurrent(scene);
    eXRefManager* manager = new eXRefManager;
    manager->_targets.append(target);
    scene->attachChild(manager, -1);
    scene->attachChild(new eXRefProxy(target), -1);
    seed("level-parts", scene);
  }

  // Controllers: a track of each kind in every out-of-range mode, blends of
  // each value type, a combined transform and an Euler rotation.
  {
    auto floats = [](int32_t mode, float scale) {
      eRef<eLeafCtrl<eFloatKey>> track = new eLeafCtrl<eFloatKey>;
      track->_outOfRangeBefore = track->_outOfRangeAfter = mode;
      for (int32_t i = 0; i < 3; ++i) {
        eFloatKey k;
        k.time = float(5 * i);
        k.value = scale * float(i * i);
        k.inTangent = k.outTangent = scale;
        track->_keys.append(k);
      }
      return track;
    };
    eRef<eLeafCtrl<ePoint3Key>> points = new eLeafCtrl<ePoint3Key>;
    eRef<eLeafCtrl<eRotationKey>> rotations = new eLeafCtrl<eRotationKey>;
    for (int32_t i = 0; i < 2; ++i) {
      ePoint3Key p;
      p.time = float(10 * i);
      p.value = ePoint3(float(i), 2, -3);
      p.outTangent = ePoint3(0, 1, 0);
      points->_keys.append(p);
      eRotationKey r;
      r.time = float(10 * i);
      r.value = r.inTangent = r.outTangent = eQuat(0, 0, 0.6f * float(i), i ? 0.8f : 1.0f);
      rotations->_keys.append(r);
    }
    for (int32_t mode = 0; mode <= 5; ++mode) {
      points->_outOfRangeBefore = points->_outOfRangeAfter = mode;
      rotations->_outOfRangeBefore = rotations->_outOfRangeAfter = mode;
      seed(("track-float-mode" + std::to_string(mode)).c_str(), floats(mode, 1));
      seed(("track-point-mode" + std::to_string(mode)).c_str(), points);
      seed(("track-rotation-mode" + std::to_string(mode)).c_str(), rotations);
    }
    eRef<eLeafCtrl<eFloatKey>> constant = new eLeafCtrl<eFloatKey>;
    constant->_constValue = 0.5f;
    seed("track-const", constant);

    eRef<eXYZEulerRotation> euler = new eXYZEulerRotation(floats(4, 0.1f), constant, floats(1, -0.2f), 0xA4);
    seed("euler", euler);
    eRef<eSRPCombineCtrl> combine = new eSRPCombineCtrl;
    combine->setSclCtrl(constant);
    combine->setRotCtrl(euler);
    combine->setPosCtrl(new eXYZPoint3Ctrl(floats(3, 2), constant, floats(5, 1)));
    seed("combine", combine);
    eRef<eMultiCtrl<eFloatCtrl>> floatBlend = new eMultiCtrl<eFloatCtrl>;
    floatBlend->_ctrls.append(floats(0, 1));
    floatBlend->_ctrls.append(constant.get());
    floatBlend->_ctrls.append(constant.get());
    seed("blend-float", floatBlend);
    eRef<eMultiCtrl<ePoint3Ctrl>> pointBlend = new eMultiCtrl<ePoint3Ctrl>;
    pointBlend->_ctrls.append(points.get());
    seed("blend-point", pointBlend);
    eRef<eMultiCtrl<eRotationCtrl>> rotationBlend = new eMultiCtrl<eRotationCtrl>;
    rotationBlend->_ctrls.append(rotations.get());
    rotationBlend->_ctrls.append(euler.get());
    seed("blend-rotation", rotationBlend);
    eRef<eMultiCtrl<eSRPCtrl>> transformBlend = new eMultiCtrl<eSRPCtrl>;
    transformBlend->_ctrls.append(combine.get());
    transformBlend->_ctrls.append(nullptr);
    transformBlend->_ctrls.append(new eSRPCombineCtrl);
    seed("blend-transform", transformBlend);

    // The extra controllers keep no data in archives: each kind in a blend
    // beside the keyed controller it wraps.
    eRef<eMultiCtrl<eSRPCtrl>> extraRotMulti = new eMultiCtrl<eSRPCtrl>;
    extraRotMulti->_ctrls.append(new eExtraRotMultiCtrl(combine.get()));
    extraRotMulti->_ctrls.append(combine.get());
    seed("extra-rotation-multi", extraRotMulti);
    eRef<eMultiCtrl<eSRPCtrl>> extraPosMulti = new eMultiCtrl<eSRPCtrl>;
    extraPosMulti->_ctrls.append(new eExtraPosMultiCtrl(combine.get()));
    extraPosMulti->_ctrls.append(combine.get());
    seed("extra-position-multi", extraPosMulti);
    eRef<eExtraRotCtrl> extraRotation = new eExtraRotCtrl;
    extraRotation->_inner = rotations.get();
    eRef<eMultiCtrl<eRotationCtrl>> extraRotationBlend = new eMultiCtrl<eRotationCtrl>;
    extraRotationBlend->_ctrls.append(extraRotation.get());
    extraRotationBlend->_ctrls.append(rotations.get());
    seed("extra-rotation", extraRotationBlend);
  }

  // Paths: splines of two and five knots with tags, a node holding two
  // splines, a path constraint over it with a keyed percentage.
  {
    auto spline = [](int32_t knots) {
      eRef<eSpline3D> s = new eSpline3D;
      for (int32_t i = 0; i < knots; ++i) {
        const ePoint3 p(float(10 * i), float(i * i), -1);
        s->addKnot(p, p - ePoint3(3, 1, 0), p + ePoint3(3, 1, 0), eString(i % 2 ? "" : "knot"));
      }
      s->computeLength();
      return s;
    };
    eRef<eSpline3D> two = spline(2), five = spline(5);
    seed("spline-two", two);
    seed("spline-five", five);
    eRef<eBezierSplineNode> node = new eBezierSplineNode;
    node->setName(eString("path"));
    node->_splines.append(two);
    node->_splines.append(five);
    node->computeBound();
    seed("spline-node", node);
    eRef<ePathConstrainCtrl> path = new ePathConstrainCtrl(node);
    eRef<eLeafCtrl<eFloatKey>> percent = new eLeafCtrl<eFloatKey>;
    for (int32_t i = 0; i < 2; ++i) {
      eFloatKey k;
      k.time = float(30 * i);
      k.value = float(i);
      percent->_keys.append(k);
    }
    path->setPercentCtrl(percent);
    seed("path-constraint", path);
  }

  // Lighting: nested environments with both light kinds (one aimed), the
  // outer fogged; the fog by reference, and embedded as before version 120.
  {
    eRef<eEnvironment> outer = new eEnvironment(eString("outer"));
    outer->setFlag(eEnvironment::NF_HAS_FOG);
    outer->_fog = new eFogEnv;
    outer->_fog->_maximum = 0.5f;
    eTransform* holder = new eTransform(eString("holder"), outer);
    eDirectionalLight* sun = new eDirectionalLight(eString("sun"), holder);
    sun->_target = new eTransform(eString("aim"), outer);
    outer->_lights.append(sun);
    eEnvironment* inner = new eEnvironment(eString("inner"), outer);
    inner->_lights.append(new eOmniLight(eString("lamp"), inner));
    seed("environments", outer);
    seed("environments-v119", outer, 119);
    seed("environments-v118", outer, 118);
  }

  // The shadow pass: both markers around a cone and a mesh volume (stored
  // as plain nodes: read back, the volume has no mesh and the markers end).
  {
    eRef<eGroup> pass = new eGroup(eString("shadows"), nullptr);
    for (eNode* node : {static_cast<eNode*>(new eShadowCtrl(true)), static_cast<eNode*>(new eSimpleShadow),
                        static_cast<eNode*>(new eShadowVolume), static_cast<eNode*>(new eShadowCtrl(false))})
      node->attachTo(pass, -1);
    seed("shadow-pass", pass);
  }

  // Shapes an attacker would build: a chain of messages each holding the one
  // before, two boxes claiming one slot, a message holding itself, a stored
  // sender that nothing holds.
  writeBytes("chain", hostile_archive::messageChain(100));
  writeBytes("two-boxes-one-slot", hostile_archive::twoBoxesOneSlot());
  writeBytes("self-holder", hostile_archive::selfHolder());
  writeBytes("lonely-sender", hostile_archive::lonelySender());
  writeBytes("loose-sender", hostile_archive::looseSender());

  // Script states: a root and its default child, which extends another root;
  // prop sections sharing one line; typed properties, one restoring the
  // other's value; gadget declarations; and the same before terminal states.
  {
    eRef<State> root = new State(eString("door"), nullptr);
    eRef<State> base = new State(eString("base"), nullptr);
    root->_depth = base->_depth = 0;
    State* open = new State(eString("open"), nullptr);
    root->addChild(open);
    open->_depth = 1;
    open->_default = open->_terminal = true;
    open->_extends = base;
    open->_animName = eString("swing");
    eRef<StringProperty> mesh = new StringProperty(eString("mesh"), eString("door01"));
    root->setStringProperty(eString("misc"), mesh);
    open->setStringProperty(eString("misc"), mesh);
    open->setStringProperty(eString("sound"), new StringProperty(eString("creak"), eString("on")));
    Property* outer = new Property(eString("speed"));
    outer->setFloat(1);
    outer->_slot = 0;
    root->addProperty(outer);
    Property* inner = new Property(eString("speed"));
    inner->setFloat(2);
    inner->_slot = 0;
    inner->_restore = outer;
    open->addProperty(inner);
    Property* label = new Property(eString("label"));
    label->setString(eString("ajar"));
    label->_slot = 1;
    open->addProperty(label);
    Property* partner = new Property(eString("partner"));
    partner->setGadget(-1);
    partner->_slot = 1;
    open->addProperty(partner);
    for (int32_t slot = 0; slot < 2; ++slot) {
      GadgetDecl decl;
      decl.name = eString(slot ? "hinge" : "lock");
      decl.type = &Gadget::typeInfo;
      decl.slot = slot;
      (slot ? base : root)->_gadgets.append(decl);
    }
    seed("state-tree", root);
    seed("state-tree-v122", root, 122);
  }

  // Deforming meshes: a morph of three targets driven by its pivot's track,
  // a skin over a chained morph (and at version 122, which stores no chain),
  // and two damaged skins: 41 bones, a vertex naming a bone it lacks.
  {
    auto target = [](float k) {
      eRef<eMorpherTarget> t = new eMorpherTarget;
      t->_positions = filled<e3fXArray>(3).get();
      t->_normals = filled<e3fXArray>(3).get();
      t->_positions->data[0].x = k;
      return t;
    };
    auto meshUnder = [](eGroup* parent, const char* name) {
      eTriMesh* mesh = new eTriMesh(eString(name), parent, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
      eGeoSet* set = new eGeoSet;
      set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
      set->setVertexCount(3);
      set->_positions[0] = filled<e3fXArray>(3).get();
      set->_normals[0] = filled<e3fXArray>(3).get();
      mesh->setGeoSet(set);
      return mesh;
    };
    eRef<ePivot> face = new ePivot(eString("face"), nullptr);
    face->_tracks.append(new eTrack(eString("talk"), 0, 30, LT_REPEAT));
    face->play(0, 0, 0);
    eRef<eBlockIndexCtrl> blocks = new eBlockIndexCtrl;
    eIndexBlock block;
    block.end = 10;
    block.target = 1;
    block.second = 7;
    blocks->_blocks.append(block);
    block.start = 20;
    block.end = 30;
    block.target = 2;
    block.fifth = 0xFEEDu;
    blocks->_blocks.append(block);
    eRef<eMorpherMod> morph = new eMorpherMod;
    for (int32_t k = 0; k < 3; ++k) morph->_targets.append(target(float(k)));
    morph->_ctrl = new eMultiBlockIndexCtrl;
    morph->_ctrl->_node = face.get();
    morph->_ctrl->_tracks.append(blocks);
    morph->_ctrl->_tracks.append(nullptr);
    meshUnder(face, "lips")->getGeoSet()->setModifier(morph);
    seed("morph", face);

    auto skinned = [&](int32_t bones, bool chained) {
      eRef<eTransform> root = new eTransform(eString("body"), nullptr);
      eTriMesh* mesh = meshUnder(root, "skin");
      eRef<ePhyTriMesh> skin = new ePhyTriMesh(mesh, mesh->getGeoSet());
      for (int32_t v = 0; v < 3; ++v) {
        ePhyVertex& pv = skin->_skinVertices->data[v];
        pv = ePhyVertex();
        pv.bone[0] = 0;
        pv.bone[1] = v > 0 ? 1 : ePhyTriMesh::kNoBone;
        pv.bone[2] = ePhyTriMesh::kNoBone;
        pv.influences = v > 0 ? 2 : 1;
        pv.weight[0] = v > 0 ? 0.5f : 1;
        pv.weight[1] = v > 0 ? 0.5f : 0;
      }
      skin->_bindPositions = filled<e3fXArray>(3).get();
      skin->_bindNormals = filled<e3fXArray>(3).get();
      for (int32_t b = 0; b < bones; ++b)
        skin->addBone(new eTransform(eString("bone"), root), eMatrix4::identityMatrix());
      if (chained) {
        eRef<eMorpherMod> front = new eMorpherMod;
        front->_targets.append(target(0));
        front->_targets.append(target(1));
        skin->_chained = front.get();
      }
      mesh->getGeoSet()->setModifier(skin);
      return root;
    };
    seed("skin-chained", skinned(2, true));
    seed("skin-v122", skinned(2, true), 122);
    seed("skin-41-bones", skinned(41, false));
    eRef<eTransform> bad = skinned(2, false);
    eTriMesh* mesh = static_cast<eTriMesh*>(bad->childAt(0));
    static_cast<ePhyTriMesh*>(mesh->getGeoSet()->_modifier.get())->_skinVertices->data[2].bone[1] = 5;
    seed("skin-bad-bone", bad);
  }

  {
    // Two actors of one persistent script that extends another; each links
    // the lamp and turns its own bone with a look-at gadget.
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    eNode* lamp = new eNode(eString("lamp"), level);
    eRef<Namespace> door = new Namespace(eString("Door"));
    door->_super = new Namespace(eString("Base"));
    door->_persistent = true;
    State* open = new State(eString("Open"), nullptr);
    door->addChild(open);
    open->_depth = 1;
    open->_default = true;
    GadgetDecl decl;
    decl.name = eString("look");
    decl.type = &eLookAtCtrl::typeInfo;
    decl.slot = 0;
    door->_gadgets.append(decl);
    Property* blend = new Property(eString("interpolationFactor"));
    blend->setFloat(0.5f);
    blend->_slot = 0;
    open->addProperty(blend);
    door->_gadgetSlots = 1;
    door->_nodeRefSlots = 1;
    door->_masks.append(eString("../lamp"));
    for (const char* name : {"door1", "door2"}) lookingActor(name, level, door, decl)->_nodes.append(lamp);
    seed("actors", level);
    seed("namespace", door);
    // Older scenes name the script and carry no tables.
    eRef<Actor> named = new Actor(eString("door3"), nullptr);
    named->_scriptName = eString("door.def");
    seed("actor-v136", named, 136);
  }

  {
    // The script variables of an actor: a running timer, a Float and a
    // SessionFloat with values.
    eRef<Namespace> counter = new Namespace(eString("Counter"));
    eRef<Actor> actor = new Actor(eString("counter1"), nullptr);
    actor->_script = counter;
    actor->_scriptName = eString("counter.def");
    Timer* timer = new Timer;
    timer->_running = true;
    timer->_elapsed = 12.5f;
    Float* hits = new Float;
    hits->_value = 3;
    SessionFloat* score = new SessionFloat;
    score->_value = -1;
    const std::vector<std::pair<const char*, Gadget*>> variables = {{"timer", timer}, {"hits", hits}, {"score", score}};
    declareInRoot(counter, actor, variables);
    seed("script-variables", actor);
  }

  {
    // The animation gadget after a repeating track's second cycle; older
    // archives carry no cycle count.
    eRef<Anim> anim = new Anim;
    anim->_latency = 0.5f;
    anim->_finished = true;
    anim->_cycleCount = 3;
    seed("anim", anim);
    seed("anim-v63", anim, 63);
  }

  {
    // An actor's collision gadgets: its list, a sphere and a cylinder on a
    // bone, a mesh, and the two flag gadgets; one state declares them all.
    eRef<Namespace> crate = new Namespace(eString("Crate"));
    eRef<Actor> actor = new Actor(eString("crate1"), nullptr);
    new eTransform(eString("Kolizja"), actor);
    actor->_script = crate;
    actor->_scriptName = eString("crate.def");
    declareInRoot(crate, actor,
                  {{"collision", new eActorCollision},
                   {"ball", new eCollisionSphere},
                   {"post", new eCollisionCylinder},
                   {"shell", new eCollisionMesh},
                   {"off", new eTurnCollisionOff},
                   {"flags", new eSetCollisionFlags}});
    seed("collision-gadgets", actor);
  }

  {
    // Script code: every instruction class in one script whose actors turn a
    // look-at gadget (slot 0); slot 1 has no instance. The same code in a
    // plain state tree at version 111, whose shifts have no parameters.
    auto msg = [](const char* name, eRefCounter* argument = nullptr) {
      return new MsgInstruction(0, eString(name), argument);
    };
    auto status = [](eRefCounter* argument) { return new StatusInstruction(1, eString("isOn"), argument); };
    auto addCode = [&](State* root) {
      State* open = new State(eString("Open"), nullptr);
      State* shut = new State(eString("Shut"), nullptr);
      for (State* s : {open, shut}) {
        root->addChild(s);
        s->_depth = 1;
      }
      open->_default = true;
      BlockInstruction* enter = new BlockInstruction;
      enter->append(new IfInstruction(
          new AndInstruction(status(new eFloat(1)), new NotInstruction(new EmptyBoolInstruction)),
          msg("ping", new GadgetRef(0))));
      enter->append(
          new IfElseInstruction(status(nullptr), new ShiftInstruction(shut, root), msg("pong", new eString2(eString("p")))));
      enter->append(new AfterInstruction(0, msg("now")));
      enter->append(new AfterInstruction(5, msg("later")));
      enter->append(new SuperInstruction(msg("up")));
      OwnerInstruction* owner = new OwnerInstruction;
      owner->_code = new EmptyVoidInstruction;
      enter->append(owner);
      root->_enter = enter;
      root->_update = msg("tick");
      open->_update = new OwnerUpdateInstruction(open);
      ShiftInstruction* back = new ShiftInstruction(open, root);
      back->_request.params.append(ShiftParam{0, new eFloat(2)});
      shut->_enter = back;
      shut->_leave = new SuperInstruction(new EmptyVoidInstruction);
    };
    eRef<Namespace> door = new Namespace(eString("Door"));
    addCode(door);
    GadgetDecl decl;
    decl.name = eString("look");
    decl.type = &eLookAtCtrl::typeInfo;
    decl.slot = 0;
    door->_gadgets.append(decl);
    door->_gadgetSlots = 2;
    seed("code", door);
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    lookingActor("door1", level, door, decl)->_gadgets.append(nullptr);
    seed("code-actor", level);
    eRef<State> plain = new State(eString("plain"), nullptr);
    plain->_depth = 0;
    addCode(plain);
    seed("code-v111", plain, 111);
  }

  {
    // Sends and when-clauses: a script with node references ("me" and the
    // lamp), a clause of every kind, code sending through the references
    // (with a node, gadget and plain argument) and to the scene's actors;
    // one clause's code is shared, and an actor of the script in a level.
    eRef<Namespace> door = new Namespace(eString("Door"));
    door->_gadgetSlots = 1;
    door->_nodeRefSlots = 2;
    door->_masks.append(eString("."));
    door->_masks.append(eString("../lamp"));
    NodeRef* me = new NodeRef(eString("me"), &Actor::typeInfo, 0);
    NodeRef* lamp = new NodeRef(eString("lamp"), &eNode::typeInfo, 1);
    door->_nodeRefs.append(me);
    door->_nodeRefs.append(lamp);
    BlockInstruction* code = new BlockInstruction;
    code->append(new NodeRefSendInstruction(lamp, eString("on"), me));
    code->append(new NodeRefSendInstruction(lamp, eString("set"), new GadgetRef(0)));
    code->append(new NodeRefSendInstruction(me, eString("open"), new eFloat(2)));
    code->append(new BcastInstruction(eString("reset")));
    code->append(new McastInstanceInstruction(eString("door"), eString("shut")));
    code->append(new McastClassInstruction(eString("Door"), eString("lock")));
    code->append(new SendInstanceInstruction(eString("lamp"), eString("off")));
    door->_whens.append(new WorldWhen(eString("a"), code));
    door->_whens.append(new MeWhen(eString("b")));
    door->_whens.append(new GadgetClassWhen(&Gadget::typeInfo, eString("c"), code));
    door->_whens.append(new GadgetInstanceWhen(0, eString("d"), new BcastInstruction(eString("e"))));
    door->_whens.append(new ActorClassWhen(eString("Door"), eString("f")));
    door->_whens.append(new ActorInstanceWhen(eString("lamp"), eString("g")));
    seed("sends", door);
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    Actor* actor = new Actor(eString("door1"), level);
    actor->_script = door;
    actor->_scriptName = eString("door.def");
    actor->_gadgets.append(nullptr);
    actor->_nodes.append(actor);
    actor->_nodes.append(new eNode(eString("lamp"), level));
    seed("sends-actor", level);
  }

  // Moving images and water: a bitmap for each evaluator class (their records
  // are empty) and a water mesh whose set names its generator.
  {
    const eTypeInfo* evaluators[] = {
        &eSineImageEvaluator::typeInfo,           &eImageMoverEvaluator::typeInfo,
        &eMotionBlurCombiner::typeInfo,           &eImageMoverAlphaGradientEvaluator::typeInfo,
        &eHiperUnknownTexEvaluator::typeInfo,     &eHiperUnknownAlphaRotateTexEvaluator::typeInfo,
        &eHiperUnknownHybridTexEvaluator::typeInfo,
    };
    eRef<eMaterial> water = new eMaterial(nullptr);
    water->_surface.pp = PP_WATER | 1;
    for (const eTypeInfo* kind : evaluators) {
      eBitmap* image = new eBitmap(4, 4, eBitmap::RGBA8);
      std::memset(image->_pixels, 0x5A, size_t(image->getDataSize()));
      image->_evaluator = eKindCast<eBitmapEvaluator>(kind->factory());
      water->addTexture(new eTexture(image));
    }
    seed("image-evaluators", water);
    eRef<eTransform> pond = new eTransform(eString("pond"), nullptr);
    eTriMesh* lake = new egeo::Plane(eString("lake"), pond, water, 2, 2, false, 1, 2);
    lake->getGeoSet()->setModifier(new eWaterTexGen);
    seed("water", pond);
  }

  // The collision shapes.
  {
    eRef<eCylinderShape> cylinder = new eCylinderShape(3, 8, ePoint3(1, 2, 3));
    seed("shape-cylinder", cylinder);
    eRef<eOBoxShape> box = new eOBoxShape;
    box->_size = ePoint3(2, 4, 6);
    box->_rotation = eQuat(0, 0, 0.6f, 0.8f);
    seed("shape-obox", box);
    eRef<eSphereShape> sphere = new eSphereShape;
    sphere->_radius = 5;
    seed("shape-sphere", sphere);
    // Ground probes: one alone, two sharing one shape, one without a shape.
    eRef<eGroundTest> probe = new eGroundTest(eString("probe"), 4, 12);
    probe->setPosition(1, 2, 3);
    seed("ground-test", probe);
    eRef<eGroup> npcs = new eGroup(eString("npcs"), nullptr);
    eGroundTest* first = new eGroundTest(eString("first"), 2, 2);
    npcs->attachChild(first, -1);
    eGroundTest* second = new eGroundTest(eString("second"), 3, 3);
    second->_shape = first->_shape;
    npcs->attachChild(second, -1);
    seed("ground-test-shared", npcs);
    probe->_shape = nullptr;
    seed("ground-test-no-shape", probe);
    // The hero's hull and an upright cylinder store only their geometry part.
    eRef<eTransform> hero = new eTransform(eString("hero"), nullptr);
    eHShape* hull = new eHShape;
    hull->beginEdit();
    hull->setBottom(10, 0);
    for (int32_t i = 0; i < 3; ++i) hull->setSection(i, i == 2 ? 0 : 20, 25);
    hull->endEdit();
    hero->attachChild(hull, -1);
    eSCylinder* post = new eSCylinder;
    post->setSize(5, 40);
    hero->attachChild(post, -1);
    seed("hull-shapes", hero);
  }

  // Trigger zones of the three shapes under a transform, one listing the
  // actor inside it (and naming it in its inside list), with enter and leave
  // actions; a touch sensor over a mesh with its four tables. Before version
  // 117 sensors store no collider name (and actors no script: no actor then).
  for (const int32_t version : {137, 116}) {
    eRef<eScene> scene = new eScene;
    eTransform* place = new eTransform(eString("place"), scene);
    place->_local.position = ePoint3(0, 0, 10);
    eNode* door = new eNode(eString("door"), scene);
    eBoxZone* box = new eBoxZone({{-10, -10, -10}, {10, 10, 10}});
    static_cast<eALZoneSensor*>(box->getALBox())->_colliderName = "Hero";
    place->attachChild(box, -1);
    box->addEnterAction(eAction(door, eString("open"), nullptr, 0, false));
    box->addLeaveAction(eAction(nullptr, eString("close"), new eFloat(2), 1.5f, true));
    box->_leaveActions._actions[0]._targetName = "door";
    eSphereZone* sphere = new eSphereZone;
    sphere->_centre = ePoint3(1, 2, 3);
    sphere->_radius = 4;
    place->attachChild(sphere, -1);
    eCylinderZone* cylinder = new eCylinderZone;
    cylinder->_height = 8;
    cylinder->_radius = 3;
    place->attachChild(cylinder, -1);
    if (version >= 137) {
      Actor* hero = new Actor(eString("hero"), scene);
      hero->_script = new Namespace(eString("Hero"));
      hero->_local.position = ePoint3(0, 0, -40);
      new eALBox(hero, eBox3{{-1, -1, -100}, {1, 1, 100}});
    }
    scene->update(1, 0);
    eTouchSensor* sensor = new eTouchSensor;
    scene->attachChild(sensor, -1);
    new eALBox(new eGroup(eString("plank"), sensor), eBox3{{20, 20, 0}, {21, 21, 1}});
    sensor->_tables[0].add(door, eString("creak"), nullptr, 0, false);
    sensor->_tables[3].add(door, eString("shut"), nullptr, 0.5f, true);
    seed(version >= 137 ? "zones" : "zones-v116", scene, version);
  }

  // A quick save: the game camera and a hero with its box, children of a
  // scene (the reader's own objects, which the records name).
  {
    eRef<eScene> scene = new eScene;
    eRef<eObserver> observer = new eObserver(ePoint3(1, 2, 3), 10);
    scene->attachChild(observer, -1);
    new eALBox(observer, eBox3{{-49, -48, -47}, {51, 52, 53}});
    eRef<ePivot> hero = new ePivot(eString("$hero"), scene);
    hero->_local.position = ePoint3(4, 5, 6);
    new eALBox(hero, eBox3{{3, 4, 5}, {5, 6, 7}});
    eArchive save;
    writeQuickSave(save, *observer, *hero);
    writeArchive("quicksave", save);
  }

  // A font of three glyphs over a small palette atlas; its widths load 2 wider.
  {
    eRef<eFont> font = new eFont;
    eBitmap* atlas = new eBitmap(4, 2, eBitmap::PAL8_RGBA8);
    std::memset(atlas->_pixels, 1, size_t(atlas->getDataSize()));
    std::memset(atlas->_palette, 0xFF, eBitmap::kPaletteSize);
    const float widths[] = {8, 18, 28};
    const uint16_t codes[] = {20, 32, 65};
    font->buildFromBitmap(atlas, widths, 3, codes);
    font->_label = "seed";
    seed("font", font);
  }

  // Sound emitters of the four kinds under a scene, sharing a ping-pong
  // controller and a looping one (one key jittered); at version 95 the keys
  // carry no random flag.
  {
    eRef<eScene> scene = new eScene;
    scene->_description = "seed";
    eRef<eSoundCtrl> keys = new eSoundCtrl;
    keys->_before = OORT_LOOP;
    keys->_after = OORT_PINGPONG;
    keys->_end = 30;
    for (float t : {0.0f, 10.0f, 20.0f}) {
      eSoundKey key;
      key.time = t;
      key.sampleName = "zib\\stepSoft1.wav";
      key.volume = 0.5f;
      key.random = t > 0;
      keys->_keys.append(key);
    }
    eRef<eSoundCtrl> none = new eSoundCtrl;
    eSndEmiterOmni* omni = new eSndEmiterOmni(512, 2048);
    eSndEmiterDir* dir = new eSndEmiterDir(100, 1, 300, 2);
    eSndEmiterBox* box = new eSndEmiterBox(1, 2, 3, 4, 5, 6);
    eSndEmiterAmb* amb = new eSndEmiterAmb;
    for (eSndEmiter* e : {static_cast<eSndEmiter*>(omni), static_cast<eSndEmiter*>(dir),
                          static_cast<eSndEmiter*>(box), static_cast<eSndEmiter*>(amb)}) {
      e->addController(keys);
      e->addController(none);
      e->attachTo(scene, -1);
    }
    seed("sound-emitters", scene);
    seed("sound-emitters-v95", scene, 95);
  }

  // An actor's sound gadgets: a speech line and a shared static sound, both
  // declared in the root state (their records are the gadget's).
  {
    eRef<Namespace> talker = new Namespace(eString("Talker"));
    eRef<Actor> actor = new Actor(eString("talker1"), nullptr);
    actor->_script = talker;
    actor->_scriptName = eString("talker.def");
    eSnd* line = new eSnd;
    line->_isSpeech = true;
    declareInRoot(talker, actor, {{"line", line}, {"hum", new eStaticSnd}});
    seed("sound-gadgets", actor);
  }

  // An icon archive as "-uiserialize" writes it: a picture of four colours
  // quantised to a palette.
  {
    eRef<eBitmap> icon = new eBitmap(8, 8, eBitmap::RGBA8);
    const uint32_t colours[] = {0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0x00FFFFFFu};
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 0; x < 8; ++x) icon->setPixel(x, y, colours[(x / 4) + 2 * (y / 4)]);
    eUIItem::compileIcon(icon, "medal");
    seed("hud-icon", icon);
  }

  // The overlay with a HUD item's transform holding a power bar's fill,
  // frame and icon quads; a loaded overlay is always 640 x 480.
  {
    eRef<eOrtho2D> overlay = new eOrtho2D;
    overlay->setName(eString("OrthoNode"));
    eTransform* item = new eTransform(eString("EnergyIconXForm"), overlay);
    eRef<ePowerBarModyfier> fill = new ePowerBarModyfier;
    fill->_target = 40;
    eRef<ePowerBarModyfier> frame = new ePowerBarModyfier;
    frame->_target = 100;
    eRef<ePowerBarIconModyfier> icon = new ePowerBarIconModyfier;
    const std::pair<const char*, ePowerBarModyfier*> quads[] = {
        {"PowerBarRangersSmile", fill}, {"PowerBarRangersRamka", frame}, {"PowerBarRangersIcon", icon}};
    for (const auto& [name, modifier] : quads) {
      eTriMesh* mesh = new eTriMesh;
      mesh->setName(eString(name));
      mesh->setGeoSet(ePowerBar::makeQuadGeoSet(modifier));
      mesh->attachTo(item, -1);
    }
    seed("hud-overlay", overlay);
  }

  // The interface actor's HUD gadget and a power bar, declared in its script.
  {
    eRef<Namespace> script = new Namespace(eString("UserInterface"));
    eRef<Actor> actor = new Actor(eString("UserInterfaceGadget"), nullptr);
    actor->_script = script;
    actor->_scriptName = eString("scripts\\userInterface.def");
    declareInRoot(script, actor, {{"hud", new eUI}, {"energy", new ePowerBar}});
    seed("hud-gadgets", actor);
  }

  // A talker's text writers, the plain base and the letter-by-letter one,
  // declared in its script (their records are the gadget's).
  {
    eRef<Namespace> script = new Namespace(eString("Talker"));
    eRef<Actor> actor = new Actor(eString("talker1"), nullptr);
    actor->_script = script;
    actor->_scriptName = eString("talker.def");
    declareInRoot(script, actor, {{"box", new eTextWriterEx}, {"plain", new eTextWriter}});
    seed("hud-writers", actor);
  }

  // A talker's talking head, declared in its script with its two bones.
  {
    eRef<Namespace> script = new Namespace(eString("Talker"));
    eRef<Actor> actor = new Actor(eString("talker1"), nullptr);
    actor->_script = script;
    actor->_scriptName = eString("talker.def");
    eRef<eSpeaking> head = new eSpeaking;
    head->_bone1Name = eString("jaw");
    head->_bone2Name = eString("neck");
    head->_tempo = 8;
    declareInRoot(script, actor, {{"talk", head}});
    seed("hud-speaking", actor);
  }

  // The compiled menu pictures as "-menuserialize" writes them into the
  // user's folder: palettised, the clouds with alpha.
  for (const char* name : eMenu::kPictureNames) {
    if (!name) continue;
    const bool alpha = std::strstr(name, "cloud") != nullptr;
    eRef<eBitmap> picture = new eBitmap(8, 4, alpha ? eBitmap::RGBA8 : eBitmap::RGB8);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) picture->setPixel(x, y, 0x30000000u * uint32_t(y) + 0x00102040u * uint32_t(x));
    const eString file = "menu-" + eMenu::compiledName(name);
    seed(file.c_str(), eMenu::makeMenuMaterial(picture.get()));
  }

  // A menu node's record: the menu loads its compiled pictures as it is
  // made, and a folder without them stops the read at the first one.
  eArchive menuNode;
  menuNode.beginSave(137, false);
  int32_t menuTag = 0;
  uint32_t menuId = eMenu::typeInfo.id;
  menuNode.serialize(menuTag);
  menuNode.serialize(menuId);
  menuNode.SaveClose();
  writeArchive("menu-node-record", menuNode);

  // Particle geometry in a scene: a blended material and a box; its
  // particles are never stored.
  {
    eRef<eScene> scene = new eScene;
    eRef<eMaterial> material = new eMaterial(nullptr);
    material->_flags = eMaterial::TM_ADDITIVE << 1;
    eParticleGeometry* sparks = new eParticleGeometry;
    sparks->setName(eString("sparks"));
    sparks->setMaterial(material);
    sparks->setBox(eBox3{{-8, -8, -8}, {8, 8, 8}});
    sparks->setCapacity(2);
    sparks->_numParticles = 1;
    scene->attachChild(sparks, -1);
    seed("particle-geometry", scene);
  }

  // Every flake system and the rain in a scene: their records are the
  // geometry's, and every read rebuilds the flakes from the class constants.
  {
    eRef<eScene> scene = new eScene;
    eRef<eMaterial> material = new eMaterial(nullptr);
    material->_flags = eMaterial::TM_BLEND << 1;
    for (eSnow* flakes : {new eSnow, static_cast<eSnow*>(new eLavaFlakes), static_cast<eSnow*>(new eForrestFlakes),
                          static_cast<eSnow*>(new eBubbleFlakes), static_cast<eSnow*>(new ePlanktonFlakes),
                          static_cast<eSnow*>(new eRain)}) {
      flakes->setMaterial(material);
      flakes->setBox(eBox3{{-612, -512, -400}, {512, 512, 150}});
      scene->attachChild(flakes, -1);
    }
    seed("particle-flakes", scene);
  }

  // The ribbon marks and the clock prop declared in a script (their records
  // are the gadget's), and the ribbon's modifier, which has no fields.
  {
    eRef<Namespace> script = new Namespace(eString("ClockTower"));
    eRef<Actor> actor = new Actor(eString("clock1"), nullptr);
    actor->_script = script;
    actor->_scriptName = eString("clockTower.def");
    declareInRoot(script, actor, {{"marks", new eMarks}, {"ice", new eIceCubeMarks}, {"clock", new eRealTimeClock}});
    seed("particle-marks-clock", actor);
    eRef<eMarkModifier> ribbon = new eMarkModifier;
    seed("particle-mark-modifier", ribbon);
  }

  // The footprints and the motion trail declared in a script: both records
  // are the gadget's.
  {
    eRef<Namespace> script = new Namespace(eString("Walker"));
    eRef<Actor> actor = new Actor(eString("walker1"), nullptr);
    actor->_script = script;
    actor->_scriptName = eString("walker.def");
    declareInRoot(script, actor, {{"prints", new eFootPrints}, {"trail", new eOMB}});
    seed("particle-footprints-trail", actor);
  }

  // The particle controllers with baked tables, their curves on their own,
  // and a position record from before version 59, which held a fourth curve.
  {
    eRef<eGlobalCtrl> clock = new eGlobalCtrl;
    clock->_sizeCurve.addKey(0.5f, 2);
    clock->setDuration(60);
    clock->advance(90);
    seed("particle-global-ctrl", clock);
    eRef<ePosCtrl> pos = new ePosCtrl;
    pos->_riseCurve.addKey(0.5f, -3);
    pos->bake(4);
    seed("particle-pos-ctrl", pos);
    eRef<eColorCtrl> colour = new eColorCtrl;
    colour->_colorCurve.addKey(0.5f, ePoint3(1, 0, 0.5f));
    colour->_repeat = 2;
    colour->bake(3);
    seed("particle-color-ctrl", colour);
    eRef<eRotCtrl> rot = new eRotCtrl;
    rot->bake(2);
    seed("particle-rot-ctrl", rot);
    eRef<eOscilationCtrl> wobble = new eOscilationCtrl;
    wobble->bake(2);
    seed("particle-osc-ctrl", wobble);
    seed("particle-linear-ctrl", &pos->_riseCurve);
    seed("particle-3f-ctrl", &colour->_colorCurve);

    eArchive old;
    old.beginSave(58, false);
    int32_t posTag = 0;
    uint32_t posId = ePosCtrl::typeInfo.id;
    old.serialize(posTag);
    old.serialize(posId);
    eLinearCtrl dropped;
    for (eLinearCtrl* curve : {&pos->_travelCurve, &pos->_riseCurve, &dropped, &pos->_sizeCurve}) curve->serialize(old);
    old.SaveClose();
    writeArchive("particle-pos-ctrl-v58", old);
  }

  // A particle set in a scene with its four controllers, rotation and
  // oscillation on, and three of its eight particles alive.
  {
    eRef<eScene> scene = new eScene;
    eParticleSet* smoke = new eParticleSet;
    smoke->_rate = 2;
    smoke->_maxCount = 8;
    smoke->_life = 12;
    smoke->_sizeVariation = 0.25f;
    smoke->_loop = 1;
    smoke->_oscillation = 1;
    smoke->_oscVariation1 = 0.5f;
    smoke->setRandomRotation(true);
    smoke->setCapacity(8);
    smoke->bakeControllers();
    smoke->_numParticles = 3;
    for (int32_t i = 0; i < 3; ++i) {
      smoke->_pool[i].birthTime = float(i);
      smoke->_pool[i].life = 12;
      smoke->_pool[i].sizeFactor = smoke->_pool[i].speedFactor = 1;
    }
    scene->attachChild(smoke, -1);
    seed("particle-set", scene);
  }

  // The four emitter shapes in a scene, each under a transform with a set;
  // the line with a linked sound emitter, the plane a one-shot effect. The
  // point again at version 104 (no sound fields) and 70 (no paused byte,
  // refused by the node record).
  {
    eRef<eScene> scene = new eScene;
    eRef<eParticleEmiter> shapes[] = {new ePointEmiter, new eLineEmiter, new ePlaneEmiter, new eSphereEmiter};
    const char* names[] = {"particle-point-emiter", "particle-line-emiter", "particle-plane-emiter",
                           "particle-sphere-emiter"};
    for (int32_t i = 0; i < 4; ++i) {
      eTransform* at = new eTransform(eString("at"), scene);
      eParticleEmiter* fx = shapes[i];
      at->attachChild(fx, -1);
      eParticleSet* set = new eParticleSet;
      set->_rate = 1;
      set->_maxCount = 4;
      set->_life = 10;
      set->setCapacity(4);
      fx->attachChild(set, -1);
      if (i == 1) {
        fx->_soundName = eString("fx.wav");
        fx->attachSoundEmiter();
      }
      if (i == 2) fx->_ctrl._loop = false;
      seed(names[i], scene);
      at->detachFromParent();
    }
    eTransform* at = new eTransform(eString("at"), scene);
    at->attachChild(shapes[0], -1);
    seed("particle-point-emiter-v104", scene, 104);
    seed("particle-point-emiter-v70", scene, 70);
  }

  // The particle manager and the particle control gadget: Gadget records.
  {
    eRef<eParticleManager> manager = new eParticleManager;
    manager->setName(eString("pm"));
    seed("particle-manager", manager);
    eRef<eParticleCtrl> control = new eParticleCtrl;
    control->setName(eString("pc"));
    seed("particle-ctrl", control);
  }

  // The actor utility gadgets and the electricity gadget (Gadget records),
  // and the bolt's modifier, which has no fields.
  {
    const struct {
      const char* file;
      eRef<Gadget> gadget;
    } gadgets[] = {{"util-disable-geo", new eDisableGeo},       {"util-collision-ctrl", new eCollisionCtrl},
                   {"util-visibility-ctrl", new eVisibilityCtrl}, {"util-anim-notifier", new eAnimNotyfier},
                   {"util-ask-xref", new eAskXRefAboutFrame},     {"electricity", new eElectricity}};
    for (const auto& g : gadgets) {
      g.gadget->setName(eString("g"));
      seed(g.file, g.gadget);
    }
    eRef<eElectricityModyfier> bolt = new eElectricityModyfier;
    seed("electricity-modifier", bolt);
  }

  // A depthless group with a child (the group's record; its far distance is
  // not stored), and the sky, Lissajous and water-circle gadgets declared in
  // a script (Gadget records).
  {
    eRef<eScene> scene = new eScene;
    eDepthless* sky = new eDepthless(5000);
    sky->setName(eString("skyGroup"));
    scene->attachChild(sky, -1);
    sky->attachChild(new eTransform(eString("dome"), nullptr), -1);
    seed("particle-depthless", scene);
    eRef<Namespace> script = new Namespace(eString("Lake"));
    eRef<Actor> actor = new Actor(eString("lake1"), nullptr);
    actor->_script = script;
    actor->_scriptName = eString("lake.def");
    declareInRoot(script, actor,
                  {{"sky", new eSkyManager}, {"curves", new eLisajoux}, {"ripples", new eWaterCircles}});
    seed("particle-sky-lisajoux-ripples", actor);
  }

  // The caustics and the torpedo view: Gadget records.
  {
    eRef<eCaustic> caustic = new eCaustic;
    caustic->setName(eString("g"));
    seed("caustic", caustic);
    eRef<eTorpedoMode> view = new eTorpedoMode;
    view->setName(eString("g"));
    seed("torpedo-mode", view);
  }

  // An NPC map over a small box with two navigation points and a member
  // actor, costs of every class, a registry of its own and, before version
  // 93, no generated flag.
  {
    eRef<eNPCMap> map = new eNPCMap(eString("yard"), nullptr);
    map->setProbeCylinder(20, 60);
    map->setBounds(ePoint3(0, 0, -100), ePoint3(90, 60, 100));
    for (int32_t c = 0; c < map->getColumns(); ++c) {
      eMapCell& cell = map->getCell(c, 1);
      cell.setCost(c * 4);
      cell.setClass(c % 6);
      cell.height = int16_t(8 * c - 12);
    }
    map->getCell(1, 2).setMark(true);
    Actor* npc = new Actor(eString("npc"), map);
    new eNaviPoint(eString("gate"), map);
    new eNaviPoint(eString("well"), map);
    map->getGroupManager().addMember(npc);
    map->setStartPoint(ePoint3(15, 15, 5));
    map->setGenerated(true);
    seed("npc-map", map);
    seed("npc-map-v92", map, 92);
    // A registry and a point on their own: the member is held by nothing
    // else, so the load frees it and the registry's link reads null.
    eRef<eGroupManager> groups = new eGroupManager;
    eRef<Actor> loner = new Actor(eString("loner"), nullptr);
    groups->addMember(loner);
    seed("npc-group-manager", groups);
    eRef<eNaviPoint> point = new eNaviPoint(eString("spot"), nullptr);
    point->_local.position = ePoint3(1, 2, 3);
    seed("navi-point", point);
    // The map upgrader stores no fields of its own: a Gadget record.
    eRef<Gadget> upgrader = new eEnemyMapUpgrader;
    upgrader->setName(eString("up"));
    seed("npc-map-upgrader", upgrader);
    // A path finder bound to the map with its search found and its
    // way-points read back (searching set, no probe); a group control on its
    // own, before its first update.
    eRef<ePathFinder> finder = new ePathFinder;
    finder->setName(eString("pf"));
    finder->setMap(map, true);
    finder->startSearch(ePoint3(15, 15, 0), ePoint3(75, 45, 0));
    finder->stepSearch(100);
    seed("npc-path-finder", finder);
    eRef<Gadget> group = new eGroupCtrl;
    group->setName(eString("group"));
    seed("npc-group-ctrl", group);
    // So do the floating object and the raft: the raft finds its spline
    // again at begin.
    eRef<Gadget> floating = new eFloatObject;
    floating->setName(eString("bob"));
    seed("float-object", floating);
    eRef<Gadget> raft = new eFloatCtrlObject;
    raft->setName(eString("raft"));
    seed("float-ctrl-object", raft);
    // The direction questions store nothing: a Gadget record.
    eRef<Gadget> direction = new eDirectionCtrl;
    direction->setName(eString("dir"));
    seed("npc-direction-ctrl", direction);
    // The spline followers find their spline again at begin: Gadget records.
    eRef<Gadget> follower = new eSplineBase;
    follower->setName(eString("sb"));
    seed("spline-base", follower);
    eRef<Gadget> walker = new eSplineWalk;
    walker->setName(eString("walk"));
    seed("spline-walk", walker);
    eRef<Gadget> flyer = new eSplineFly;
    flyer->setName(eString("fly"));
    seed("spline-fly", flyer);
    eRef<Gadget> swimmer = new eSplineSwim;
    swimmer->setName(eString("swim"));
    seed("spline-swim", swimmer);
    // The race and its countdown build their HUD again at begin: a walker's
    // and a Gadget record.
    eRef<Gadget> boat = new eMotorowki;
    boat->setName(eString("race"));
    seed("level-motorowki", boat);
    eRef<Gadget> countdown = new eReadySteadyGo;
    countdown->setName(eString("rsg"));
    seed("level-ready-steady-go", countdown);
    // The running races find their bar, HUD and rivals again at begin:
    // walkers' records; the baseball game a power bar's (a Gadget record).
    eRef<Gadget> runner = new eBaseballBieg;
    runner->setName(eString("run"));
    seed("level-baseball-bieg", runner);
    eRef<Gadget> bonusRace = new eBonusBieg;
    bonusRace->setName(eString("run"));
    seed("level-bonus-bieg", bonusRace);
    eRef<Gadget> baseball = new eBaseball;
    baseball->setName(eString("ball"));
    seed("level-baseball", baseball);
    // The movement controllers' record, through the walker (which adds
    // nothing to it), bound to the path finder; before version 67 without
    // the gravity switch.
    eRef<eWalk> walk = new eWalk;
    walk->setName(eString("walk"));
    walk->setPathFinder(finder);
    seed("npc-walk", walk);
    seed("npc-walk-v66", walk, 66);
    // The movement controllers as constructed; the follower with a target
    // node (uncounted) and its smoothed goal there.
    const struct {
      const char* name;
      eRef<Gadget> ctrl;
    } movers[] = {{"npc-empty-ctrl", new eEmptyCtrl},     {"npc-kasztan-ctrl", new eKasztanCtrl},
                  {"npc-targeting", new eTargeting},      {"npc-bee-attack", new eBeeAttack},
                  {"npc-strafe-ctrl", new eStrafeCtrl},   {"npc-hit-force-ctrl", new eHitForceCtrl}};
    for (const auto& m : movers) {
      m.ctrl->setName(eString("ctrl"));
      seed(m.name, m.ctrl);
    }
    eRef<eTransform> post = new eTransform(eString("post"), nullptr);
    post->_local.position = ePoint3(40, 50, 0);
    eRef<eFollowWPF> follow = new eFollowWPF;
    follow->setName(eString("ctrl"));
    follow->setTarget(post);
    seed("npc-follow-wpf", follow);
    // The neck, the lunge, the butterfly and the jaws: Gadget records alone.
    const struct {
      const char* name;
      eRef<Gadget> gadget;
    } creatures[] = {{"npc-neck-ctrl", new eNeckCtrl}, {"npc-dir-attack", new eDirAttack},
                     {"npc-butterfly", new eButterfly}, {"npc-jaws", new eSzczeki}};
    for (const auto& c : creatures) {
      c.gadget->setName(eString("creature"));
      seed(c.name, c.gadget);
    }
    // The swimmer stores the walkers' record, bound to the path finder.
    eRef<ePlaszczka> swim = new ePlaszczka;
    swim->setName(eString("swim"));
    swim->setPathFinder(finder);
    seed("npc-plaszczka", swim);
    // The teleport's record is its selector alone, without its own Gadget
    // record: the byte fixture of the teleport's tests.
    eRef<eEnumNavi> enumerated = new eEnumNavi;
    enumerated->setName(eString("nav"));
    eRef<eTeleportCtrl> teleport = new eTeleportCtrl;
    teleport->setSelector(enumerated);
    seed("npc-teleport-ctrl", teleport);
    // The flock members' record: the controllers' and the leader (uncounted).
    const struct {
      const char* name;
      eRef<eFlock> member;
    } flocks[] = {{"npc-flock", new eFlock}, {"npc-flock-ex", new eFlockEx}, {"npc-flock-away", new eFlockAway}};
    for (const auto& f : flocks) {
      f.member->setName(eString("ctrl"));
      f.member->setLeader(post);
      seed(f.name, f.member);
    }
    // The swarm stores nothing of its boids: a Gadget record.
    eRef<Gadget> swarm = new eBoids;
    swarm->setName(eString("swarm"));
    seed("npc-boids", swarm);
    // A search over the map with its cells, found before it was written; an
    // arc-and-line path and a plain line.
    eRef<eAStar> search = new eAStar(map);
    search->start(0, 0, 2, 1);
    search->step(100);
    seed("npc-astar", search);
    eRef<eNPCPath> path = new eNPCPath;
    float sweep = 0;
    path->addArcAndLine(ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(300, 300, 0), 100, 200, 1, sweep);
    path->addLine(ePoint3(300, 300, 0), ePoint3(300, 400, 0));
    seed("npc-path", path);
    writeBytes("npc-path-null-segment", hostile_archive::pathWithANullSegment());
  }

  // The balloon bomb and the firefly: Gadget records.
  {
    eRef<Gadget> bomb = new eBombaExplodujaca;
    bomb->setName(eString("bomb"));
    seed("levelactor-bomb", bomb);
    eRef<Gadget> firefly = new eSwitelikZib;
    firefly->setName(eString("fly"));
    seed("levelactor-firefly", firefly);
  }

  // A level camera looking at a node of the scene, with a field-of-view track.
  {
    eRef<eScene> scene = new eScene;
    eTransform* lookHere = new eTransform(eString("lookHere"), scene);
    eCamera* camera = new eCamera;
    scene->attachChild(camera, -1);
    camera->_lookAtNode = lookHere;
    camera->_lookAtTarget = false;
    camera->_lookDistance = 450;
    eLeafCtrl<eFloatKey>* fov = new eLeafCtrl<eFloatKey>;
    for (float t : {0.f, 30.f}) {
      eFloatKey key;
      key.time = t;
      key.value = 60 + t;
      fov->_keys.append(key);
    }
    camera->_fovCtrl = fov;
    seed("level-camera", scene);
  }

  // A level camera on a path, its path controller placing the eye beside and
  // above the target; the same record before version 124, which has neither
  // height nor extension flags.
  for (const int32_t version : {137, 123}) {
    eRef<eScene> scene = new eScene;
    eBezierSplineNode* path = new eBezierSplineNode;
    scene->attachChild(path, -1);
    eRef<eSpline3D> spline = new eSpline3D;
    for (float x : {0.f, 500.f, 1000.f})
      spline->addKnot(ePoint3(x, 0, 100), ePoint3(x - 150, 0, 100), ePoint3(x + 150, 0, 100), eString(""));
    path->_splines.append(spline.get());
    eCamera* camera = new eCamera;
    scene->attachChild(camera, -1);
    eSRPCombineCtrl* combine = new eSRPCombineCtrl;
    combine->setPosCtrl(new ePathConstrainCtrl(path));
    camera->setSRPCtrl(combine);
    ePathCamCtrl* ctrl = new ePathCamCtrl(camera);
    ctrl->_placeMode = 2;
    ctrl->_distMode = 1;
    ctrl->_height = 240;
    ctrl->_extendBack = true;
    ctrl->_actPathPos = 0.25f;
    camera->setController(ctrl);
    seed(version >= 124 ? "path-camera" : "path-camera-v123", scene, version);
  }

  // A camera-zone hint with a point, and the same record before version 128,
  // which has neither kind nor point.
  for (const int32_t version : {137, 127}) {
    eRef<eCameraZonePacket> packet = new eCameraZonePacket;
    packet->h = 200;
    packet->r = 350;
    packet->kind = eCameraZonePacket::K_HMP;
    packet->point = ePoint3(10, -20, 30);
    seed(version >= 128 ? "camera-zone-packet" : "camera-zone-packet-v127", packet, version);
  }

  // The level actors store nothing of their own: Gadget records, and the
  // crane's sound callback the empty object record.
  {
    const struct {
      const char* file;
      const char* name;
      eRef<Gadget> gadget;
    } actors[] = {
        {"level-bullet", "bullet", new eBullet},   {"level-gravitation", "gravity", new eGravitation},
        {"level-crane", "crane", new eDzwig},      {"level-kolec", "spikes", new eKolec},
        {"level-link-to", "link", new eLinkToObject}, {"level-roll", "roll", new eRollCtrl},
        {"level-spider", "spider", new eSpider},
    };
    for (const auto& a : actors) {
      a.gadget->setName(eString(a.name));
      seed(a.file, a.gadget);
    }
    eRef<eDzwigSoundCallback> crane = new eDzwigSoundCallback;
    seed("level-crane-sound", crane);
  }

  // A class id that no class has: readers stop with the registry's message.
  eArchive unknown;
  unknown.beginSave(137, false);
  int32_t tag = 0;
  uint32_t id = 0x0BADC1A5;
  unknown.serialize(tag);
  unknown.serialize(id);
  unknown.SaveClose();
  writeArchive("unknown-class", unknown);
  return 0;
}

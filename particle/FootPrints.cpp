/*
 * Leaves footprints and plays footstep dust for an actor's gadget. The dispatcher exposes the
 * properties and turns "addFoot1"/"addFoot2" into addFoot calls. begin must run first: it clones
 * the ring of print transforms, finds both foot nodes, hangs the dust effects under them and takes
 * the state's history. Each step traces down under the foot, places the next ring entry on the
 * ground and advances _nextPrint, so the oldest print is reused. restart and end detach the
 * prints; end also drops the ring and the dust effects.
 */
#include "particle/FootPrints.h"

#include <cmath>

#include "anim/BinaryAngle.h"
#include "core/io/Paths.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "render/SurfaceInfo.h"
#include "scene/Cache.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eFootPrints, "eFootPrints", 0x3B46EC8F, &Gadget::typeInfo, plain, eFootPrints::dispatcher)

namespace {

// The ground sound tags with a dust effect, in the order begin loads them.
constexpr int32_t kSurfaceTags[eFootPrints::kSurfaces] = {1, 0, 0x1000, 0x4000, 0x8000, 0x2000};

// The footprint archive, read below the build path as level archives are.
eRef<eRefCounter> loadBuildArchive(const char* name) {
  // The name is joined to the build path, so it is relative to that path.
  return loadSceneArchive((getBuildPath() + eString(name)).c_str());
}

// A node's world position: its own transform's, else that of the nearest
// transform above it.
ePoint3 worldPosition(eNode* node) {
  // A node that is itself a transform gives its own world place; with no transform at or above it,
  // the origin is returned.
  eTransform* transform = eKindCast<eTransform>(node);
  if (!transform) transform = node->getParentTransform();
  return transform ? transform->getWorld().position : ePoint3();
}

eQuat axisRotation(const ePoint3& axis, float radians) {
  // Radians are scaled to binary angle units in double precision and truncated before the
  // axis-angle becomes a quaternion.
  return eAxisAngle{axis, truncateAngle(double(radians) * double(kRadiansToBinary))}.toQuat();
}

}  // namespace

int32_t eFootPrints::dispatcher(eObject* object, eMsg* message) {
  using T = eFootPrints;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("boneName1", eField<&T::_boneName1>(), "");
    e->enumStringField("boneName2", eField<&T::_boneName2>(), "");
    e->enumStringField("meshName", eField<&T::_meshName>(), "zibFootPrint.ar");
    e->enumIntField("numPrints", eField<&T::_numPrints>(), 20);
    e->enumFloatField("offsetX", eField<&T::_offsetX>(), 0);
    e->enumFloatField("offsetY", eField<&T::_offsetY>(), 0);
    e->enumStringField("grassParticleName", eField<&T::_grassParticleName>(), "");
    e->enumStringField("woodParticleName", eField<&T::_woodParticleName>(), "");
    e->enumStringField("stoneParticleName", eField<&T::_stoneParticleName>(), "");
    e->enumStringField("snowParticleName", eField<&T::_snowParticleName>(), "");
    e->enumStringField("metalParticleName", eField<&T::_metalParticleName>(), "");
    e->enumMessage("addFoot1", nullptr);
    e->enumMessage("addFoot2", nullptr);
    // After these fields are listed, the enumeration is still passed on to noHandler.
    return noHandler(object, message);
  }
  // Any other message is taken as addressed to an eFootPrints; a null object passes it on
  // unhandled.
  eFootPrints* prints = static_cast<eFootPrints*>(object);
  if (prints && message->is("addFoot1")) {
    prints->addFoot(0);
    return 1;
  }
  if (prints && message->is("addFoot2")) {
    prints->addFoot(1);
    return 1;
  }
  return noHandler(object, message);
}

void eFootPrints::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The ring holds _numPrints copies plus the template, so the limit of 256 gives 257 entries.
  if (_numPrints > kMaxPrints)
    error("numPrints %i: a ring holds at most %i footprints", _numPrints, kMaxPrints);

  eRef<eRefCounter> loaded = Cache::getPrivate(_meshName, loadBuildArchive);
  eRef<eNode> file;
  {
    // The cached archive is cloned, so removing the box and setting flags below change only this
    // gadget's copy; the cloner lives for this one clone.
    eCloner cloner(0);
    file = eKindCast<eNode>(cloner.clone(eKindCast<eNode>(loaded.get())));
  }
  eRef<eTriMesh> mesh = file ? eKindCast<eTriMesh>(findNode(file, &eTriMesh::typeInfo)) : nullptr;
  if (!mesh) error("%s holds no footprint mesh.", _meshName.c_str());
  mesh->setALBox(nullptr);
  eRef<eTransform> print = new eTransform(eString("footprintXform"), nullptr);
  print->attachChild(mesh, -1);
  // NF_NO_COMMIT is set on both the mesh and its transform before any copy is taken.
  mesh->setFlag(NF_NO_COMMIT);
  print->setFlag(NF_NO_COMMIT);
  const eSRP& place = actor->getWorld();
  // Each copy starts at the actor's world place and is prepared for drawing here, so a step only
  // moves and re-parents one.
  for (int32_t i = 0; i < _numPrints; ++i) {
    eCloner cloner(0);
    eRef<eTransform> copy = cloner.cloneAs(print.get());
    copy->_local = place;
    prepareForDrawing(copy);
    _prints.append(copy);
  }
  // The template itself becomes the last ring entry and is used like the copies.
  _prints.append(print);

  const eString* bones[2] = {&_boneName1, &_boneName2};
  eWeakLink<eNode>* feet[2] = {&_foot1, &_foot2};
  // Both bones must exist; a missing one is an error naming the actor and the bone.
  for (int32_t i = 0; i < 2; ++i) {
    eNode* foot = findNode(actor, *bones[i]);
    if (!foot)
      error("eFootPrints: actor %s: node \"%s\" not found. !", actor->getName().c_str(), bones[i]->c_str());
    *feet[i] = foot;
  }

  const eString* names[kSurfaces] = {&_sandParticleName,  &_grassParticleName, &_woodParticleName,
                                     &_stoneParticleName, &_snowParticleName,  &_metalParticleName};
  // An empty name leaves that surface's dust null for both feet, and playDust then plays nothing
  // for it.
  for (int32_t s = 0; s < kSurfaces; ++s) {
    if (names[s]->isEmpty()) continue;
    _dust[s][0] = loadDust(*names[s], _foot1);
    _dust[s][1] = loadDust(*names[s], _foot2);
  }
  // With no eHistory in the state this stays null, and addFoot falls back to the actor's collision
  // box.
  _history = static_cast<eHistory*>(findGadgetInState(state, &eHistory::typeInfo));
}

eRef<eNode> eFootPrints::loadDust(const eString& name, eNode* foot) {
  eGroup* group = eKindCast<eGroup>(foot);
  // Only a group can hold the effect; otherwise that foot gets no dust.
  if (!group) return nullptr;
  eRef<eNode> effect = eKindCast<eNode>(Cache::getPrivate(eString("particle/") + name, loadSceneArchive).get());
  // Hung under the foot node, the effect follows the bone.
  if (effect) group->attachChild(effect, -1);
  return effect;
}

void eFootPrints::playDust(int32_t soundTag, int32_t foot) {
  for (int32_t s = 0; s < kSurfaces; ++s) {
    // Only the first surface whose tag equals soundTag is used, and the search stops there even
    // when its effect is missing.
    if (kSurfaceTags[s] != soundTag) continue;
    eNode* effect = _dust[s][foot];
    if (eParticleEmiter* emitter =
            effect ? eKindCast<eParticleEmiter>(findNode(effect, &eParticleEmiter::typeInfo)) : nullptr)
      emitter->restartThenPlay();
    return;
  }
}

void eFootPrints::addFoot(int32_t foot) {
  // Foot 0 is boneName1's node; any other value selects boneName2's.
  eNode* node = foot == 0 ? _foot1 : _foot2;
  if (!_owner) return;
  if (_history) {
    const eSurfaceInfo* surface = _history->getGroundSurface();
    // A missing foot, ground node or surface record stops the step before any dust plays.
    if (!node || !_history->getGeoParent() || !surface) return;
    playDust(surface->soundTag, foot);
    // Dust plays on every surface that has an effect, but only printed ground goes on to leave a
    // print.
    if (!(surface->soundTag & kPrintedGround)) return;
  }
  if (!node) return;

  const eSRP& actor = _owner->getWorld();
  // Within 16 units of the last print, counts 0, 1 and 2 pass and become 1, 2 and 3, so three
  // prints are placed and the fourth close step returns. Moving 16 or more resets the count.
  if ((_lastPos - actor.position).length() < 16) {
    if (_closeCount++ > 2) return;
  } else {
    _closeCount = 0;
  }

  const ePoint3 p = worldPosition(node);
  _trace.clearResults();
  // The ray runs from 16 above the foot to 32 below it: a foot at z 100 traces from 116 down to
  // 68.
  _trace._from = ePoint3(p.x, p.y, p.z + 16);
  _trace._to = ePoint3(p.x, p.y, p.z - 32);
  _trace._ceilingLimit = _trace._groundLimit = p.z + 16;
  _trace._skipWater = _trace._skipHurt = true;
  if (_history) {
    _trace.traceScene(_history->getGeoParent(), _trace._from, _trace._to);
  } else if (eALBox* box = _owner->getALBox()) {
    _trace.iterateColliders(box);
  }
  // The traced ground's own sound tag is tested, because the box path never checked the history's
  // surface.
  if (!_trace.hasGround() || !(_trace._groundSound & kPrintedGround)) return;

  // The offset is in the actor's frame and is turned by its rotation before it is added to the hit
  // point.
  const ePoint3 offset = actor.rotation.rotate(ePoint3(_offsetX, _offsetY, 0));
  const ePoint3& hit = _trace._groundPoint;
  ePoint3 n = _trace._groundNormal;
  // A downward normal is flipped before the tilt angles are taken. Flat ground (0, 0, 1) gives
  // both angles 0, leaving only the actor's heading.
  if (n.z < 0) n = n * -1.0f;
  eSRP placed;
  // The print is lifted 4 above the hit point.
  placed.position = ePoint3(hit.x + offset.x, hit.y + offset.y, hit.z + 4);
  placed.rotation.setProduct(actor.rotation, axisRotation(ePoint3(0, 1, 0), -std::atan2(n.x, n.z)));
  placed.rotation.setProduct(placed.rotation, axisRotation(ePoint3(1, 0, 0), std::atan2(n.y, std::fabs(n.z))));
  placed.scale = 1;

  // Under the ground's transform the print rides along with moving ground;
  // ground in world space takes it beside itself.
  eNode* ground = _trace._groundNode;
  eTransform* frame = ground->getParentTransform();
  eGroup* holder = frame ? frame : ground->getParent();
  if (!holder) return;
  eTransform* print = _prints[_nextPrint];
  // mulInverse turns the world placement into one relative to the ground's transform, so moving
  // ground carries the print along.
  print->_local = frame ? eSRP::mulInverse(placed, frame->getWorld()) : placed;
  print->clearFlag(NF_UPDATED);
  holder->attachChild(print, -1);
  // The flag is cleared both before and after attaching, so the print ends up attached with it
  // clear.
  print->clearFlag(NF_UPDATED);
  // Left out of its holder's update, the print takes its world here, or it
  // would be drawn where its ring entry last lay.
  print->computeWorld();
  print->markBoundDirty();
  // The ring wraps around: 20 prints plus the template make 21 entries, and index 20 is followed
  // by 0, which reuses the oldest print.
  _nextPrint = (_nextPrint + 1) % _prints.count;
  _lastPos = actor.position;
}

void eFootPrints::restart() {
  removePrints();
  // A place this far below means the next step is never within 16, so it prints and resets
  // _closeCount.
  _lastPos = ePoint3(0, 0, -1e12f);
}

void eFootPrints::removePrints() {
  // Every entry, the template included, leaves whatever holds it; the ring itself stays for later
  // steps.
  for (int32_t i = 0; i < _prints.count; ++i) _prints[i]->detachFromParent();
}

void eFootPrints::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  removePrints();
  // After detaching, the ring and every dust reference are dropped.
  _prints.clear();
  for (auto& pair : _dust)
    for (eRef<eNode>& effect : pair) {
      if (effect) effect->detachFromParent();
      effect = nullptr;
    }
}

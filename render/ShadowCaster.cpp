/*
 * Script gadget that gives an actor a stencil shadow. dispatcher exposes the properties and
 * toggles _enabled. begin registers the caster and builds an eShadowVolume from the linked mesh, a
 * hidden copy of it, or a generated disc, and end undoes this. drawShadow culls each frame before
 * drawing the volume. _meshIsOwn and _meshWasVisible record what begin changed so that end can
 * restore it.
 */
#include "render/ShadowCaster.h"

#include <algorithm>
#include <cmath>

#include "anim/PhyTriMesh.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"
#include "jix/NodeRefLinker.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "render/ShadowManager.h"
#include "render/ShadowVolume.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eShadowCaster, "eShadowCaster", 0x54AD0300, &Gadget::typeInfo, plain, eShadowCaster::dispatcher)

int32_t eShadowCaster::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The enum branch lists the messages and the fields with their defaults, which match the
    // header's initialisers.
    e->enumMessage("enableShadowCaster", nullptr);
    e->enumMessage("disableShadowCaster", nullptr);
    e->enumBoolField("hideMesh", eField<&eShadowCaster::_hideMesh>(), false);
    e->enumStringField("mesh", eField<&eShadowCaster::_mesh>(), "");
    e->enumFloatField("sbOffsetX", eField<&eShadowCaster::_sbOffsetX>(), 0);
    e->enumFloatField("sbOffsetY", eField<&eShadowCaster::_sbOffsetY>(), 50);
    e->enumFloatField("sbOffsetZ", eField<&eShadowCaster::_sbOffsetZ>(), 0);
    e->enumFloatField("sbRadius", eField<&eShadowCaster::_sbRadius>(), 50);
    e->enumFloatField("secondSphereDist", eField<&eShadowCaster::_secondSphereDist>(), 200);
    e->enumIntField("numSimpleVerts", eField<&eShadowCaster::_numSimpleVerts>(), 12);
    e->enumFloatField("simpleRadius", eField<&eShadowCaster::_simpleRadius>(), 32);
    e->enumFloatField("simpleOffset", eField<&eShadowCaster::_simpleOffset>(), 32);
    return noHandler(object, message);
  }
  eShadowCaster* caster = static_cast<eShadowCaster*>(object);
  // One handler serves both messages: _enabled becomes true only for "enableShadowCaster".
  if (caster && (message->is("enableShadowCaster") || message->is("disableShadowCaster"))) {
    caster->_enabled = message->is("enableShadowCaster");
    return 1;
  }
  return noHandler(object, message);
}

void eShadowCaster::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Cleared here and supplied by the manager's set-up; drawShadow does nothing while it is null.
  _visibilityGroup = nullptr;
  registerShadowCaster(this);
  _volume = nullptr;
  if (!_mesh.isEmpty()) {
    if (eTriMesh* mesh = linkMesh(actor)) {
      // When a copy is made, the volume mesh belongs to the caster and end detaches it; with
      // hideMesh the actor's mesh is only hidden, and end restores its visibility.
      _meshIsOwn = !_hideMesh;
      _meshWasVisible = mesh->hasFlag(NF_VISIBLE);
      eTriMesh* shadow = _hideMesh ? mesh : makeShadowCopy(mesh);
      shadow->clearFlag(NF_VISIBLE);
      _volume = new eShadowVolume(shadow, "ShadowVolume");
      // The hero's main mesh is looked up by this name: the hidden one must
      // not answer.
      if (shadow->getName().equalsText("zib / main")) shadow->setName("#" + shadow->getName());
    }
  }
  // Reached when "mesh" is empty or the linker found nothing.
  if (!_volume) {
    eTriMesh* disc = makeDisc(actor);
    _meshIsOwn = true;
    _volume = new eShadowVolume(disc, "ShadowVolume");
    disc->clearFlag(NF_VISIBLE);
  }
}

eTriMesh* eShadowCaster::linkMesh(Actor* actor) {
  NodeRefLinker linker;
  return static_cast<eTriMesh*>(
      linker.link(eScene::getCurrent(), actor, _name + ".mesh", _mesh, &eTriMesh::typeInfo));
}

eTriMesh* eShadowCaster::makeShadowCopy(eTriMesh* mesh) {
  eCloner cloner(1);
  // The copy's skin keeps the actor's own bones, so it deforms with them.
  eGeoSet* set = mesh->getGeoSet();
  if (ePhyTriMesh* skin = set ? eKindCast<ePhyTriMesh>(set->_modifier.get()) : nullptr)
    for (const ePhyBone& bone : skin->_bones) cloner.addPair(bone.node.get(), bone.node.get());
  eTriMesh* copy = cloner.cloneAs(mesh);
  copy->setNoCollideFlags(255);
  eGroup* parent = mesh->getParent();
  // The copy is inserted right after the original within the same parent.
  parent->attachChild(copy, parent->indexOfChild(mesh) + 1);
  copy->setName(eString("#shadow caster"));
  return copy;
}

eTriMesh* eShadowCaster::makeDisc(Actor* actor) {
  // Fewer than three points cannot form a triangle, so smaller values are raised to 3.
  const int32_t n = std::max(3, _numSimpleVerts);
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(n);
  // One strip zig-zagging across the rim from its last point and its first.
  ePoint4* out = set->_positions[0]->data;
  for (int32_t lo = 0, hi = n - 1, k = 0; lo <= hi; ++k) {
    // Example n = 4: k alternates hi, lo, hi, lo, giving rim points 3, 0, 2, 1, which as one strip
    // cover the disc with n - 2 triangles.
    const int32_t i = (k & 1) ? lo++ : hi--;
    const float angle = float(i) * 6.2831855f / float(n);
    // 6.2831855 is 2π; the disc lies flat at z = _simpleOffset in the actor's space.
    out[k] = ePoint4(std::cos(angle) * _simpleRadius, std::sin(angle) * _simpleRadius, _simpleOffset, 1);
  }
  set->_stripLengths = new eGeoArray<uint16_t>(1);
  set->_stripLengths->data[0] = uint16_t(n);
  set->endEdit();
  eTriMesh* disc = new eTriMesh;
  disc->setName(eString("$simpleShadow"));
  disc->setGeoSet(set);
  disc->setNoCollideFlags(255);
  actor->attachChild(disc, -1);
  return disc;
}

void eShadowCaster::end(Actor* actor, State* state) {
  if (_volume) {
    if (eTriMesh* mesh = _volume->_mesh.get()) {
      if (_meshIsOwn)
        mesh->detachFromParent();
      else if (_meshWasVisible)
        mesh->setFlag(NF_VISIBLE);
    }
    _volume = nullptr;
  }
  unregisterShadowCaster(this);
  Gadget::end(actor, state);
}

void eShadowCaster::drawShadow(eDrawContext& ctx) {
  // Each guard returns without drawing.
  if (!_volume || !_enabled || !_owner || !_visibilityGroup) return;
  constexpr uint32_t kShown = NF_VISIBLE | NF_ENABLED;
  if (!_owner->hasFlag(kShown) || !_visibilityGroup->hasFlag(kShown)) return;
  const ePoint3 centre = _owner->getWorld().transformPoint(ePoint3(_sbOffsetX, _sbOffsetY, _sbOffsetZ));
  const eObserver* observer = ctx._observer;
  if (observer) {
    // A camera within two radii of the centre (compared squared) skips the shadow.
    if ((centre - observer->getLocal().position).lengthSquared() < 4 * _sbRadius * _sbRadius) return;
    // The second sphere lies further from the light, grown with the distance.
    const ePoint3 eye = ctx._stack.baseEntry().matrix.transformPoint(centre);
    ePoint3 away = eye - shadowLightEye;
    const float length = away.normalizeLen();
    const ePoint3 second = eye + away * _secondSphereDist;
    // The radius grows in proportion to the distance from the light: length 100, distance 200 and
    // radius 50 give 150.
    const float secondRadius = (length + _secondSphereDist) * _sbRadius / length;
    for (const ePlane& plane : observer->_frustum)
      if (plane.distance(eye) < -_sbRadius && plane.distance(second) < -secondRadius) return;
  }
  _volume->innerDraw(ctx);
}

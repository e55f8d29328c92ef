/*
 * Keeps a node's place in the scene as three SRP values. update evaluates the controller into
 * _local, sets _world to _local times the parent's world, compares the result with _prevWorld to
 * set NF_WORLD_CHANGED, and passes its own _world down to the children. Quick archives carry only
 * the local and world transforms.
 */
#include "scene/Transform.h"

#include <string>

#include "anim/Ctrl.h"
#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/math/MathText.h"
#include "scene/DebugKeys.h"
#include "scene/NodeVisitor.h"

E_DEFINE_CLASS(eTransform, "eTransform", 0x00008112, &eGroup::typeInfo, plain, eGroup::dispatcher)

int32_t eTransform::IC = 0;

eTransform::eTransform() { ++IC; }

eTransform::eTransform(const eString& name, eGroup* parent) : eGroup(name, parent) { ++IC; }

eTransform::eTransform(const eTransform& source, eCloner& cloner)
    : eGroup(source, cloner), _local(source._local), _world(source._world), _prevWorld(source._prevWorld) {
  ++IC;
  // With shared controllers, the source and the clone point at one controller; otherwise the clone
  // gets the cloner's copy.
  if (cloner.sharesControllers())
    _ctrl = source._ctrl;
  else
    _ctrl = static_cast<eCtrl<eSRP>*>(cloner.clone(source._ctrl));
}

eTransform::~eTransform() {
  _ctrl = nullptr;
  --IC;
}

eObject* eTransform::clone(eCloner& cloner) { return new eTransform(*this, cloner); }

void eTransform::setSRPCtrl(eCtrl<eSRP>* ctrl) { _ctrl = ctrl; }

const eSRP* eTransform::parentWorld() {
  eTransform* parent = getParentTransform();
  return parent ? &parent->_world : nullptr;
}

void eTransform::computeWorld() {
  const eSRP* pw = parentWorld();
  _world = pw ? _local * *pw : _local;
}

void eTransform::update(eAnimate* ctx, float dt, float time, const eSRP* pw, bool) {
  // The flag is cleared first, so afterwards it tells only whether this tick moved the node.
  _flags &= ~NF_WORLD_CHANGED;
  _prevWorld = _world;
  if (_ctrl) {
    const eSRP local = _ctrl->evaluate(ctx);
    // Only a changed local transform dirties the bound; a move of the parent's world alone leaves
    // the bound as it is.
    if (local != _local) markBoundDirty();
    _local = local;
  }
  _world = pw ? _local * *pw : _local;
  if (_world != _prevWorld) {
    _flags |= NF_WORLD_CHANGED;
    if (_albox) _albox->setCentre(_world.position);
  }
  // Children compose with this node's _world and are told whether it changed this tick.
  eGroup::update(ctx, dt, time, &_world, (_flags & NF_WORLD_CHANGED) != 0);
}

int32_t eTransform::accept(eNodeVisitor* visitor) { return visitor->visitTransform(this); }

void eTransform::computeBound() {
  eGroup::computeBound();
  if (_sphere.radius < 0) return;
  _sphere.centre = _local.transformPoint(_sphere.centre);
  // The scale may be negative, so fabs keeps the radius non-negative.
  _sphere.radius = std::fabs(_local.scale * _sphere.radius);
}

void eTransform::reset(eAnimate* ctx) {
  if (ctx) {
    if (_ctrl) {
      const eSRP local = _ctrl->evaluate(ctx);
      if (local != _local) markBoundDirty();
      _local = local;
    }
    computeWorld();
    // Matching the previous world to the new one keeps the next update from reporting a move
    // across the reset.
    _prevWorld = _world;
  }
  eGroup::reset(ctx);
}

void eTransform::serialize(eArchive& ar) {
  const bool quick = ar.isQuick();
  if (!quick) eGroup::serialize(ar);
  ar.serializeSRP(_local);
  ar.serializeSRP(_world);
  // A loaded node starts with no pending move, since its previous world equals its world.
  if (ar.isLoading()) _prevWorld = _world;
  if (!quick) ar.serializeRef(_ctrl);
}

void eTransform::dump(std::ostream& os, int32_t indent) {
  if (isDebugKeyOn('g')) {
    const std::string pad(size_t(indent), ' ');
    const std::string deeper(size_t(indent + 10), ' ');
    os << pad << "& Transform[" << getTypeInfo()->name << "]: " << _name << "\n";
    os << deeper << " * world: " << _world << "\n";
    os << deeper << " * local: " << _local << "\n";
  }
  eGroup::dump(os, indent);
}

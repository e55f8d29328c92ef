/*
 * An animated transform. Each tick, update advances the animation unless it is paused, applies the
 * controller to the local placement and derives the world placement from the parent's. It then
 * moves the collision box and updates the children. The local placement read at load time is kept
 * as the restart state that reset returns to. Once an animation has run away from its start,
 * commit freezes the pivot, and a frozen pivot ignores reset and play. The dispatcher maps script
 * messages onto play, pause, placement and the mode flag bits.
 */
#include "scene/Pivot.h"

#include <iostream>

#include "anim/AnimState.h"
#include "anim/Ctrl.h"
#include "anim/Track.h"
#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "scene/MsgArgs.h"
#include "scene/NodeVisitor.h"
#include "scene/SceneHooks.h"

E_DEFINE_CLASS(ePivot, "ePivot", 0x00AA3456, &eTransform::typeInfo, plain, ePivot::dispatcher)

ePivot::ePivot(const ePivot& source, eCloner& cloner) : eTransform(source, cloner), _initial(source._initial) {
  // Each attached object is cloned through the cloner, while the track array is copied.
  for (int32_t i = 0; i < source._objects.count; ++i)
    addObject(static_cast<eRefCounter*>(cloner.clone(source._objects[i])));
  _tracks = source._tracks;
  if (_tracks.count < 2)
    startTrackId(0, 0);
  else
    play(0, 0, 0);
  _paused = source._paused;
  _autoPlay = source._autoPlay;
}

ePivot::~ePivot() {
  // The hook runs only once it has been installed.
  if (theSceneHooks.unrefPhysiqueBones) theSceneHooks.unrefPhysiqueBones(this);
  _objects.clear();
}

eObject* ePivot::clone(eCloner& cloner) { return new ePivot(*this, cloner); }

void ePivot::addObject(eRefCounter* object) { _objects.append(object); }

int32_t ePivot::addTrack(eTrack* track) { return _tracks.append(track); }

// Only the first occurrence is removed; an object not attached is ignored.
void ePivot::removeObject(eRefCounter* object) {
  const int32_t i = _objects.indexOf(object);
  if (i >= 0) _objects.remove(i);
}

void ePivot::checkAnimationEnd() {
  if (!isFrozen() && isAwayFromStart()) freeze();
}

void ePivot::update(eAnimate* ctx, float dt, float time, const eSRP* pw, bool parentChanged) {
  // The previous world placement is saved first, so a change this tick can be detected below.
  _prevWorld = _world;
  // A paused pivot driven by another context neither advances nor runs onUpdate. Its controller
  // and world placement are still updated.
  const bool skip = ctx != player() && _paused;
  if (!skip) advance(dt);
  if (_ctrl && (_flags & NF_CTRL_APPLIED)) {
    const eSRP old = _local;
    if (_flags & NF_CTRL_AS_CHANGE) {
      // The change is applied in the pivot's own frame: motion accumulates
      // from wherever the pivot stands.
      const eSRP change = (_flags & NF_CTRL_BLEND) ? _ctrl->evaluateDelta(player()) : _ctrl->evaluateDelta(newestState());
      // The change is composed before the current placement, and the rotation is normalized so
      // repeated products do not drift.
      _local = change * _local;
      _local.rotation.normalize();
    } else {
      _local = _ctrl->evaluate(player());
    }
    if (_local != old) markBoundDirty();
  }
  if (!skip) onUpdate(ctx, dt, time, pw, parentChanged);
  const bool inherits = (_flags & NF_SRP_INHERITANCE) != 0;
  // The bound of a non-inheriting pivot is stored in the parent transform's frame, so a moved
  // parent makes it stale.
  if (parentChanged && !inherits) markBoundDirty();
  _world = pw && inherits ? _local * *pw : _local;
  const bool changed = _world != _prevWorld || parentChanged;
  if (_albox) _albox->setCentre(_world.position);
  // Children animate under the caller's context with animation inheritance, else under this
  // pivot's own player.
  eGroup::update((_flags & NF_ANIM_INHERITANCE) ? ctx : player(), dt, time, &_world, changed);
}

int32_t ePivot::accept(eNodeVisitor* visitor) { return visitor->visitPivot(this); }

void ePivot::computeWorld() {
  if (_flags & NF_SRP_INHERITANCE)
    eTransform::computeWorld();
  else
    _world = _local;
}

void ePivot::computeBound() {
  if (_flags & NF_SRP_INHERITANCE) {
    eTransform::computeBound();
    return;
  }
  eGroup::computeBound();
  // Example: a child sphere at (1,0,0) with a local position of (5,0,0) lies at (6,0,0) in world
  // space. It is then mapped back through the inverse of the parent's world placement.
  if (_sphere.radius < 0) return;
  // Into world space by _local, then back into the parent transform's frame.
  _sphere = _sphere.transformed(_local);
  if (const eSRP* pw = parentWorld()) _sphere = _sphere.transformed(pw->inverse());
}

void ePivot::commit() {
  // The freeze check runs before the children store their restart state.
  checkAnimationEnd();
  eGroup::commit();
}

void ePivot::begin() {
  // A new start unfreezes the pivot, so reset and play work again.
  _flags &= ~NF_FROZEN;
  eNode::begin();
}

void ePivot::reset(eAnimate*) {
  // A frozen pivot keeps its current state and children.
  if (isFrozen()) return;
  eAnimate::reset();
  _local = _initial;
  const eSRP* pw = (_flags & NF_SRP_INHERITANCE) ? parentWorld() : nullptr;
  // The world placement and the previous one are set alike, so the first update after a reset sees
  // no change from the reset itself.
  _world = pw ? _local * *pw : _local;
  _prevWorld = _world;
  eGroup::reset(player());
  if (_albox) _albox->setCentre(_world.position);
  markBoundDirty();
}

void ePivot::serialize(eArchive& ar) {
  eTransform::serialize(ar);
  serializeAnimate(ar);
  // Quick archives store no mode bytes or objects.
  if (!ar.isQuick()) {
    const int32_t v = ar.version();
    auto modeByte = [&](uint32_t bit) {
      // Each mode bit is stored as a whole byte, 0 or 1. Loading sets or clears just that bit.
      uint8_t b = (_flags & bit) ? 1 : 0;
      ar.serialize(b);
      if (ar.isLoading()) _flags = b ? (_flags | bit) : (_flags & ~bit);
    };
    if (v < 122) modeByte(NF_CTRL_AS_CHANGE);
    ar.serializeRefArray(_objects);
    if (v <= 121) {
      modeByte(NF_SRP_INHERITANCE);
      markBoundDirty();
      modeByte(NF_CTRL_APPLIED);
      uint8_t dropped[36] = {};  // three points no longer used
      ar.serializeBytes(dropped, sizeof dropped);
    }
  }
  // The restart placement is the one just loaded.
  if (ar.isLoading()) _initial = _local;
}

void ePivot::dump(std::ostream& os, int32_t indent) {
  eTransform::dump(os, indent);
  eAnimate::dump(os);
}

int32_t ePivot::dispatcher(eObject* object, eMsg* m) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(m)) {
    // play is listed twice: without an argument and with a number.
    e->enumMessage("play", nullptr);
    e->enumMessage("play", &eFloat::typeInfo);
    e->enumMessage("pause", nullptr);
    e->enumMessage("resume", nullptr);
    e->enumMessage("restart", nullptr);
    e->enumMessage("setPos", &eTransform::typeInfo);
    e->enumMessage("setRot", &eTransform::typeInfo);
    e->enumMessage("setScl", &eFloat::typeInfo);
    for (const char* name : {"setCtrlBlendEnabled", "setCtrlBlendDisabled", "disableRelativeCtrl", "enableRelativeCtrl",
                             "enableSRPInheritance", "disableSRPInheritance", "enableAnimInheritance",
                             "disableAnimInheritance"})
      e->enumMessage(name, nullptr);
    return eGroup::dispatcher(object, m);
  }
  ePivot* p = static_cast<ePivot*>(object);
  if (p) {
    // The comma expression sets the bit and then answers 1.
    if (m->is("enableAnimInheritance")) return p->_flags |= NF_ANIM_INHERITANCE, 1;
    if (m->is("disableAnimInheritance")) return p->_flags &= ~NF_ANIM_INHERITANCE, 1;
    if (m->is("enableSRPInheritance")) {
      p->_flags |= NF_SRP_INHERITANCE;
      p->markBoundDirty();
      return 1;
    }
    if (m->is("disableSRPInheritance")) {
      p->_flags &= ~NF_SRP_INHERITANCE;
      p->markBoundDirty();
      return 1;
    }
    if (m->is("restart")) {
      p->reset(p->player());
      return 1;
    }
    if (m->is("setCtrlBlendEnabled")) return p->_flags |= NF_CTRL_BLEND, 1;
    if (m->is("setCtrlBlendDisabled")) return p->_flags &= ~NF_CTRL_BLEND, 1;
    if (m->is("disableRelativeCtrl")) return p->_flags &= ~NF_CTRL_APPLIED, 1;
    if (m->is("enableRelativeCtrl")) return p->_flags |= NF_CTRL_APPLIED, 1;
    if (m->is("setScl")) {
      if (const float* s = refMsgFloat(m)) {
        p->_local.scale = *s;
        p->markBoundDirty();
      }
      return 1;
    }
    if (m->is("play")) {
      if (p->isFrozen()) return 1;
      const float* number = refMsgFloat(m);
      // Without a number the first track plays; a player without tracks
      // plays nothing.
      if (!number) {
        p->play(0, 0, 0);
        return 1;
      }
      // The number truncated toward zero must index a track; NaN indexes none.
      const float index = *number;
      // Example: with 3 tracks, 2.7 plays track 2 and -0.5 plays track 0, while 3 or NaN plays
      // nothing.
      if (index > -1 && index < float(p->_tracks.count))
        p->play(int32_t(index), 0, 0);
      else
        std::cout << p->getPath() << " trackID " << (index > -2147483648.0f && index < 2147483648.0f ? int32_t(index) : 0)
                  << " out of range." << std::endl;
      return 1;
    }
    if (m->is("pause")) {
      p->pauseAnimation();
      return 1;
    }
    if (m->is("resume")) {
      p->resumeAnimation();
      return 1;
    }
    // setPos and setRot act and then answer as for a message they do not know.
    if (m->is("setPos")) {
      if (eTransform* t = eKindCast<eTransform>(refMsgObject(m))) {
        // Only the other transform's world position is copied, into this pivot's local placement.
        p->_local.position = t->_world.position;
        p->markBoundDirty();
      }
      return -1;
    }
    if (m->is("setRot")) {
      if (eTransform* t = eKindCast<eTransform>(refMsgObject(m))) {
        p->_local.rotation = t->_world.rotation;
        p->markBoundDirty();
      }
      return -1;
    }
  }
  return eGroup::dispatcher(object, m);
}

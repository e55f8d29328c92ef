/*
 * Builds a motion trail from deep clones of part of an actor's tree. begin moves the trailed
 * children under "#original" and appends hidden, blended copies, so child 0 is the original and
 * child i is copy i. Each post-update shows earlier world transforms from a ring buffer on the
 * copies, then records the original's current one. clear and restart reset the ring, and end
 * undoes the rearrangement. The masterAlpha blend is clocked by the scene from restart and dropped
 * if that scene dies.
 */
#include "particle/MotionTrail.h"

#include <cmath>

#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "scene/Geometry.h"
#include "scene/Transform.h"
#include "scene/TraverseAction.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eOMB, "eOMB", 0xFFEEF789, &Gadget::typeInfo, plain, eOMB::dispatcher)

namespace {

// begin uses this name to create the original's holder, and end uses it to find it again.
const char* const kOriginalName = "#original";

// Pass 2 and alpha from the node: what a fading copy needs.
class BlendedMaterials : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    eGeometry* geometry = eKindCast<eGeometry>(node);
    eMaterial* material = geometry ? geometry->getMaterial() : nullptr;
    if (material && !material->isBlended()) {
      // The material is copied before it is changed, so the original's material, which may be
      // shared, stays as it was.
      eRef<eMaterial> blended = new eMaterial(*material);
      blended->_flags = uint8_t((blended->_flags & ~(eMaterial::TRANSPARENCY | eMaterial::ALPHA_TEST)) |
                                (eMaterial::TM_BLEND << 1));
      geometry->setMaterial(blended);
    }
    // Always continues, so every geometry in the subtree is visited.
    return TR_CONTINUE;
  }
};

}  // namespace

void convertMaterialsToBlended(eNode* root) {
  BlendedMaterials action;
  root->traverse(&action);
}

int32_t eOMB::dispatcher(eObject* object, eMsg* message) {
  eOMB* trail = static_cast<eOMB*>(object);
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumIntField("numSteps", eField<&eOMB::_numSteps>(), 10);
    e->enumBoolField("useScale", eField<&eOMB::_useScale>(), false);
    e->enumStringField("rootNode", eField<&eOMB::_rootNodeName>(), "");
    e->enumMessage("clear", nullptr);
  } else if (trail && message->is("clear")) {
    trail->clear();
    // "clear" is answered as handled and skips the masterAlpha dispatch.
    return 1;
  }
  // Every message that gets this far first checks whether the clock scene has died.
  if (trail) trail->dropDeadClock();
  if (FloatValue::dispatch<&eOMB::_masterAlpha>(object, "masterAlpha", message, 1) == 1) return 1;
  return noHandler(object, message);
}

eOMB::eOMB() { _masterAlpha.set(1); }

eGroup* eOMB::chooseRoot(Actor* actor) {
  if (_rootNodeName.isEmpty()) {
    // Without a name, a lone environment child is trailed instead of the actor itself.
    if (actor->childCount() == 1)
      if (eEnvironment* environment = eKindCast<eEnvironment>(actor->childAt(0))) return environment;
    return actor;
  }
  // A matching group wins; a matching geometry is tried only when no group matches.
  if (eNode* group = findNodeByNameStartsWith(actor, _rootNodeName, &eGroup::typeInfo))
    return static_cast<eGroup*>(group);
  eGeometry* geometry =
      static_cast<eGeometry*>(findNodeByNameStartsWith(actor, _rootNodeName, &eGeometry::typeInfo));
  if (!geometry) error("%s not found.", _rootNodeName.c_str());
  // A leaf has no children to trail: it gets a group of its own, in its place.
  eGroup* parent = geometry->getParent();
  eGroup* wrapper = new eGroup(eString("#omb_dummy_root"), nullptr);
  // The wrapper takes the geometry's index, so sibling order is kept; _wrappedGeometry lets end
  // undo this.
  parent->attachChild(wrapper, parent->indexOfChild(geometry));
  wrapper->attachChild(geometry, -1);
  _wrappedGeometry = geometry;
  return wrapper;
}

void eOMB::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _root = nullptr;
  _wrappedGeometry = nullptr;
  // With 1 step or less, _root stays null, so postUpdate, clear and end have nothing to do.
  if (_numSteps <= 1) return;
  if (_numSteps > kMaxSteps) error("_numSteps out of range [1..%i]", kMaxSteps);
  eGroup* root = chooseRoot(actor);

  eRef<eTransform> original = new eTransform(eString(kOriginalName), nullptr);
  while (root->childCount() > 0) original->attachChild(root->childAt(0), -1);
  eRef<eTransform> prepared;
  {
    eCloner cloner(0);  // the copies animate with controllers of their own
    // The prepared clone is hidden, without collision and blended once; every copy is cloned from
    // it and inherits all three.
    prepared = cloner.cloneAs(original.get());
  }
  prepared->clearFlag(NF_VISIBLE);
  turnCollisionOff(prepared, false, false);
  convertMaterialsToBlended(prepared);
  // numSteps 10 makes copies 1 to 9; after the insert below, the children are [#original, #copy#1
  // ... #copy#9].
  for (int32_t i = 1; i < _numSteps; ++i) {
    eCloner cloner(0);
    eRef<eTransform> copy = cloner.cloneAs(prepared.get());
    copy->setName(eString::format("#copy#%i", i));
    root->attachChild(copy, -1);
  }
  // Inserted last, at index 0, so childAt(0) is the original and childAt(i) is copy i.
  root->attachChild(original, 0);

  _root = root;
  _builtSteps = _numSteps;
  _numSamples = 0;
  _writeCount = 0;
  // World samples are later converted into this frame's local space.
  _transformNode = eKindCast<eTransform>(root) ? static_cast<eTransform*>(root) : root->getParentTransform();
  if (eScene* scene = eScene::getCurrent()) scene->addPostUpdateCallback(this);
}

void eOMB::end(Actor* actor, State* state) {
  if (eGroup* root = _root) {
    if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
    // No reference on root: it may be the actor, ending as it dies.
    for (int32_t i = _builtSteps - 1; i >= 1 && i < root->childCount(); --i) root->childAt(i)->detachFromParent();
    if (eGroup* original = eKindCast<eGroup>(root->findChild(eString(kOriginalName)))) {
      // The reference keeps the original alive while its children move back and it is detached.
      eRef<eGroup> keepOriginal = original;
      while (original->childCount() > 0) root->attachChild(original->childAt(0), -1);
      original->detachFromParent();
    }
    if (eGeometry* geometry = _wrappedGeometry) {
      eGroup* parent = root->getParent();
      // The geometry goes back to the wrapper's index before the wrapper is removed.
      parent->attachChild(geometry, parent->indexOfChild(root));
      root->detachFromParent();
      _wrappedGeometry = nullptr;
    }
    _root = nullptr;
    _transformNode = nullptr;
  }
  Gadget::end(actor, state);
}

void eOMB::restart() {
  clear();
  eScene* scene = eScene::getCurrent();
  _masterAlpha.setClock(scene);
  // The scene is held weakly; dropDeadClock unbinds the blend once this link turns null.
  _clockScene = scene;
  _clocked = scene != nullptr;
}

void eOMB::dropDeadClock() {
  // Acts only when a clock was set and its scene is gone.
  if (!_clocked || _clockScene) return;
  _masterAlpha.setClock(nullptr);
  _clocked = false;
}

void eOMB::clear() {
  eGroup* root = _root;
  if (!root) return;
  _numSamples = 0;
  _writeCount = 0;
  // Only the copies are hidden; the original at index 0 is untouched.
  for (int32_t i = 1; i < _builtSteps && i < root->childCount(); ++i) root->childAt(i)->clearFlag(NF_VISIBLE);
}

void eOMB::postUpdate() {
  eGroup* root = _root;
  if (!root || !_owner) return;
  dropDeadClock();
  const float alpha = _masterAlpha.value();
  // A hidden or disabled owner, or alpha that is not above 0 (NaN included), clears the trail once
  // and then idles.
  if (!_owner->hasFlag(NF_VISIBLE | NF_ENABLED) || !(alpha > 0)) {
    if (_numSamples > 0) clear();
    return;
  }
  // Each copy is one ring slot: 10 steps give 9 slots.
  const int32_t ring = _builtSteps - 1;
  const eTransform* frame = _transformNode;
  const eSRP parentWorld = frame ? frame->getWorld() : eSRP::identity();
  const int32_t shown = _numSamples;
  for (int32_t i = 1; i <= shown; ++i) {
    eTransform* copy = eKindCast<eTransform>(root->childAt(i));
    if (!copy) continue;
    const float t = float(i) / float(shown + 1);
    // Example with ring 9, shown 3 and _writeCount 5: copy 1 gets slot 2 at t = 1/4, and copy 3
    // gets slot 4, the newest, at t = 3/4, so newer samples are more opaque.
    eSRP s = _samples[(_writeCount - shown + i - 1) % ring];
    if (_useScale) s.scale *= std::sqrt(std::sqrt(t));
    copy->setFlag(NF_VISIBLE);
    // Converts the recorded world transform into the local space of the trailed frame.
    copy->_local = eSRP::mulInverse(s, parentWorld);
    copy->markBoundDirty();
    copy->setAlpha(alpha * t);
  }
  // Recording after display means the copies only ever show earlier updates.
  if (const eTransform* original = eKindCast<eTransform>(root->childAt(0)))
    _samples[_writeCount % ring] = original->getWorld();
  ++_writeCount;
  // Caps the shown count at the ring size once the ring has filled.
  if (_numSamples < ring) ++_numSamples;
}

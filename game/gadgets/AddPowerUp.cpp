/*
 * Loads a pickup actor when the gadget's state begins and hangs it into the scene in one of three
 * ways, chosen in begin by "attachToSceneRoot" first, then "reattachToParentSpace": under a shared
 * scene group, in place of an animated transform of the actor, or under a named node at its own
 * size. The dispatcher enumerates the properties and handles messages that act on the loaded
 * pickup, held in _powerUp with _target and, for a replaced transform, its animation in
 * _sourceCtrl. update turns a replacing pickup toward the camera each frame, restart puts a
 * default-placed pickup back, and end runs endScene and detaches it.
 */
#include "game/gadgets/AddPowerUp.h"

#include <iostream>

#include "anim/ComponentCtrl.h"
#include "anim/MultiCtrl.h"
#include "app/Application.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/FlyingObject.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eAddPowerUp, "eAddPowerUp", 0x3E1CA1FD, &Gadget::typeInfo, plain, eAddPowerUp::dispatcher)

namespace {

const char* const kSceneGroupName = "eAddPowerUp group";
const char* const kPickupName = "targetPowerUp";

// Back to the enabled state it had at the start of the level.
void enableInitially(eNode* node) {
  // NF_INIT_ENABLED holds the start-of-level value, so copying it into NF_ENABLED undoes any
  // enabling or disabling done since.
  if (node->hasFlag(NF_INIT_ENABLED))
    node->setFlag(NF_ENABLED);
  else
    node->clearFlag(NF_ENABLED);
}

void setPlacement(eNode* node, const eSRP& local, const eSRP& world) {
  eTransform* t = eKindCast<eTransform>(node);
  // A node that is not a transform has no placement and keeps its own.
  if (!t) return;
  t->_local = local;
  t->_world = world;
  t->markBoundDirty();
}

// At its own size under a node: the inverse of the scale the node stands in.
eSRP ownSizeUnder(eNode* node) {
  const float scale = nodeWorld(node).scale;
  // Example: under a node of world scale 0.5 the pickup gets local scale 2, so it shows at world
  // scale 1; a zero scale falls back to 1 instead of dividing by zero.
  return eSRP{eQuat::identity(), ePoint3(), scale != 0 ? 1 / scale : 1};
}

class ALBoxCombiner : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    // Each box found is merged into sum and then removed from its node, so after the walk the
    // subtree holds no boxes; TR_CONTINUE lets the walk reach every node.
    if (eALBox* box = node->getALBox()) {
      eBox3 b;
      box->getBox(&b);
      sum.merge(b);
      node->setALBox(nullptr);
    }
    return TR_CONTINUE;
  }
  // Merging nothing leaves the box empty, so a subtree without boxes yields an empty sum.
  eBox3 sum = eBox3::emptyBox();
};

}  // namespace

eBox3 getSumAndRemoveALBox(eNode* root) {
  ALBoxCombiner combine;
  root->traverse(&combine);
  return combine.sum;
}

int32_t eAddPowerUp::dispatcher(eObject* object, eMsg* message) {
  using T = eAddPowerUp;
  // The enumeration returns at once and never casts or reads the object.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("nodeName", &eString2::typeInfo, true);
    e->enumStringProperty("powerUpName", &eString2::typeInfo, true);
    e->enumBoolField("reattachToParentSpace", eField<&T::_reattachToParentSpace>(), false);
    e->enumBoolField("useXformScale", eField<&T::_useXformScale>(), false);
    e->enumBoolField("attachToSceneRoot", eField<&T::_attachToSceneRoot>(), false);
    e->enumMessage("detach", nullptr);
    e->enumMessage("forward", &eString2::typeInfo);
    e->enumMessage("enableBillboarding", nullptr);
    e->enumMessage("disableBillboarding", nullptr);
    e->enumMessage("enableAtXform", &eTransform::typeInfo);
    e->enumStatus("isTargetVisible", nullptr);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return noHandler(object, message);
  // Billboarding is stored even without a pickup, but update uses it only for a replacing pickup.
  if (message->is("enableBillboarding") || message->is("disableBillboarding")) {
    self->_billboarding = message->is("enableBillboarding");
    return 1;
  }
  eNode* pickup = self->_powerUp;
  // Without a pickup (no "powerUpName") the rest is not heard.
  if (!pickup) return noHandler(object, message);
  if (message->is("forward")) {
    const eString* name = refMsgString(message);
    if (!name) return noHandler(object, message);
    // The string payload becomes the name of a new plain message: a "forward" carrying "jump"
    // sends "jump" to the pickup.
    const eRef<eMsg> forwarded = new eMsg(*name);
    // The pickup sees the original sender as the source; the gadget stands in only when there is
    // none.
    eObject* from = message->_sender ? message->_sender : self;
    return from->send(pickup, forwarded);
  }
  if (message->is("enableAtXform")) {
    eTransform* at = eKindCast<eTransform>(refMsgObject(message));
    if (!at) return noHandler(object, message);
    // Only the transform's position is taken; rotation is reset, scale is 1, and the same value
    // serves as local and world.
    const eSRP place{eQuat::identity(), at->getWorld().position, 1};
    setPlacement(pickup, place, place);
    // Placement is set before "startActivity" so the pickup starts at the new spot.
    const eRef<eMsg> start = new eMsg(eString("startActivity"));
    self->send(pickup, start);
    return 1;
  }
  if (message->is("detach")) {
    if (eTransform* t = eKindCast<eTransform>(pickup)) {
      // Copying world into local and clearing SRP inheritance keeps the pickup where it stands in
      // the world whatever its parent does next; its scale is forced to 1.
      t->_local = t->_world;
      t->_local.scale = 1;
      t->clearFlag(NF_SRP_INHERITANCE);
      t->markBoundDirty();
    }
    return 1;
  }
  return noHandler(object, message);
}

void eAddPowerUp::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _billboarding = false;
  const eString nodeName(state ? state->findString(_name.c_str(), "nodeName", "") : "");
  const eString powerUpName(state ? state->findString(_name.c_str(), "powerUpName", "") : "");
  // Only powerUpName is required; an empty nodeName just makes the actor itself the target.
  if (powerUpName.isEmpty()) {
    std::cout << "b: nodeName or powerUpName not initialized correctly" << std::endl
              << "Actor: " << actor->getName().c_str() << std::endl;
    return;
  }
  // _target may stay null only with attachToSceneRoot, a branch that never reads it.
  _target = nodeName.isEmpty() ? static_cast<eNode*>(actor) : actor->findNodeByName(nodeName);
  if (!_target && !_attachToSceneRoot) error("Not such node '%s'", nodeName.c_str());
  eRef<eRefCounter> loaded = Cache::getPrivate(powerUpName, Actor::load);
  _powerUp = eKindCast<eNode>(loaded.get());
  if (!_powerUp) error("cannot load actor : %s", powerUpName.c_str());
  loadProxies(_powerUp, -1, true);

  if (_attachToSceneRoot) {
    enableInitially(_powerUp);
    eGroup* group = sceneGroup();
    // Identity puts the pickup at the scene's origin, and the pivot's initial SRP matches so a
    // reset keeps it there.
    setPlacement(_powerUp, eSRP::identity(), eSRP::identity());
    if (ePivot* pivot = eKindCast<ePivot>(_powerUp.get())) pivot->setInitialSRP(eSRP::identity());
    if (group) {
      group->attachChild(_powerUp, -1);
      group->setFlag(NF_ENABLED);
    }
  } else if (_reattachToParentSpace) {
    replaceTarget(actor, powerUpName);
  } else {
    // The pivot's initial SRP is set to the same own-size placement, so a reset restores it.
    const eSRP own = ownSizeUnder(_target);
    setPlacement(_powerUp, own, own);
    if (ePivot* pivot = eKindCast<ePivot>(_powerUp.get())) pivot->setInitialSRP(own);
    enableInitially(_powerUp);
    // Every default-placed pickup takes this same name, whatever its powerUpName.
    _powerUp->setName(eString(kPickupName));
    if (eGroup* under = eKindCast<eGroup>(_target.get())) under->attachChild(_powerUp, -1);
  }
}

eGroup* eAddPowerUp::sceneGroup() {
  eScene* scene = eScene::getCurrent();
  if (!scene) return nullptr;
  // An existing group is reused, so all gadgets in the scene share one.
  if (eGroup* group = eKindCast<eGroup>(scene->findNodeByName(eString(kSceneGroupName)))) return group;
  eRef<eGroup> group = new eGroup(eString(kSceneGroupName), nullptr);
  eNode* env = scene->findChild(eString("$XRefEnv"));
  // Example: with "$XRefEnv" at child index 5 the group is attached at index 4; with it at index
  // 0, or absent, the index falls below 0 and -1 is passed.
  const int32_t index = env ? scene->indexOfChild(env) - 1 : -1;
  scene->attachChild(group, index < 0 ? -1 : index);
  return group;
}

void eAddPowerUp::replaceTarget(Actor* actor, const eString& powerUpName) {
  // The replaced node leaves the tree: the actor itself would leave the
  // level while its state begins.
  if (_target == actor)
    error("reattachToParentSpace needs a \"nodeName\" inside actor '%s'", actor->getName().c_str());
  eTransform* target = eKindCast<eTransform>(_target.get());
  if (!target) error("node : '%s' is not transform.", _target->getName().c_str());
  eGroup* parent = actor->getParent();
  // Read before anything moves, so the pickup can go right after the actor among its siblings.
  const int32_t index = parent ? parent->indexOfChild(actor) : -1;
  // Scale is the replaced transform's world scale only with useXformScale, else 1.
  const eSRP world{eQuat::identity(), target->getWorld().position, _useXformScale ? target->getWorld().scale : 1};
  eTransform* above = actor->getParentTransform();
  // Local is derived from world and the parent transform's world (identity without one), so the
  // pickup sits at the same world place once attached under the actor's parent.
  const eSRP local = eSRP::mulInverse(world, above ? above->getWorld() : eSRP::identity());
  setPlacement(_powerUp, local, world);
  if (ePivot* pivot = eKindCast<ePivot>(_powerUp.get())) pivot->setInitialSRP(local);
  takeOverAnimation(target);

  _powerUp->setName(eString(kPickupName));
  // index + 1 puts the pickup directly after the actor.
  if (parent) parent->attachChild(_powerUp, index + 1);
  beginScene(_powerUp);
  _powerUp->reset(actor->player());
  target->detachFromParent();
  // Without a parent there is no sibling slot and no box grouping.
  if (!parent) return;

  bool boxed = actor->getALBox() != nullptr;
  // Walks up from the parent and stops at the first Actor ancestor; a box on the actor itself
  // counts as boxed from the start. Example: an actor without a box whose ancestors are all plain
  // groups goes to groupUnderOneBox.
  for (eGroup* up = parent; up && !boxed; up = up->getParent()) boxed = eKindCast<Actor>(up) != nullptr;
  if (boxed)
    parent->attachChild(_powerUp, index + 1);
  else
    groupUnderOneBox(actor, powerUpName);
}

void eAddPowerUp::takeOverAnimation(eNode* target) {
  // The cast relies on replaceTarget having already checked that the target is a transform.
  eSRPCtrl* ctrl = static_cast<eTransform*>(target)->getSRPCtrl();
  if (!ctrl) return;
  if (auto* multi = eKindCast<eMultiCtrl<eSRPCtrl>>(ctrl)) {
    if (multi->_ctrls.count > 1) warning("More than one track in multiCtrl : %d.", multi->_ctrls.count);
    // Only the first track is used; an empty multi controller leaves nothing to take over.
    ctrl = multi->_ctrls.count > 0 ? multi->_ctrls[0].get() : nullptr;
    if (!ctrl) return;
  }
  eSRPCombineCtrl* combined = eKindCast<eSRPCombineCtrl>(ctrl);
  if (!combined) {
    warning("reattachToParentSpace : unsupported controler : '%s'", ctrl->getTypeInfo()->name);
    return;
  }
  eTransform* pickup = eKindCast<eTransform>(_powerUp.get());
  if (!pickup) return;
  // Position and rotation follow the replaced transform; the scale is the
  // pickup's own.
  eRef<eSRPCombineCtrl> follow = new eSRPCombineCtrl;
  follow->setPosCtrl(combined->getPosCtrl());
  follow->setRotCtrl(combined->getRotCtrl());
  pickup->setSRPCtrl(follow);
  pickup->setFlag(NF_CTRL_AS_CHANGE);
  // Kept so update can read the replaced transform's animated scale while billboarding.
  _sourceCtrl = combined;
}

void eAddPowerUp::groupUnderOneBox(Actor* actor, const eString& powerUpName) {
  eGroup* parent = actor->getParent();
  const eString name = eString("#albox of ") + actor->getName();
  eGroup* group = parent;
  // If the parent already is this actor's "#albox of" group, it is reused as it is: no new group
  // and no new box, only the pickup is added.
  if (!parent->getName().equalsText(name.c_str())) {
    group = new eGroup(name, nullptr);
    parent->attachChild(group, parent->indexOfChild(actor) + 1);
    // The actor's whole subtree loses its boxes here; their union plus the pickup's box becomes
    // the one box of the new group.
    eBox3 sum = getSumAndRemoveALBox(actor);
    eALBox* own = _powerUp->getALBox();
    if (!own) error("target[%s]\"%s\" has no ALBox.", actor->getName().c_str(), powerUpName.c_str());
    eBox3 ownBox;
    own->getBox(&ownBox);
    sum.merge(ownBox);
    new eALBox(group, sum);
    group->attachChild(actor, -1);
  }
  // Index 0 puts the pickup ahead of the actor; its own box is dropped because the group's box
  // already covers it.
  group->attachChild(_powerUp, 0);
  _powerUp->setALBox(nullptr);
}

void eAddPowerUp::end(Actor* actor, State* state) {
  if (_powerUp) {
    // endScene runs before detaching, the counterpart of beginScene in replaceTarget.
    endScene(_powerUp);
    _powerUp->detachFromParent();
    _powerUp = nullptr;
  }
  // With reattachToParentSpace the reference to the replaced transform outlives end.
  if (!_reattachToParentSpace) _target = nullptr;
  Gadget::end(actor, state);
}

bool eAddPowerUp::status(const eString& name, eObject* argument) {
  if (name.equalsText("isTargetVisible")) return _powerUp && _powerUp->hasFlag(NF_ENABLED | NF_VISIBLE);
  return Gadget::status(name, argument);
}

void eAddPowerUp::update(eAnimate&) {
  if (!_reattachToParentSpace || !_billboarding) return;
  ePivot* pickup = eKindCast<ePivot>(_powerUp.get());
  eObserver* camera = theApplication ? theApplication->getObserver() : nullptr;
  if (!pickup || !camera) return;
  const eQuat& facing = camera->getWorld().rotation;
  pickup->_world.rotation = facing;
  eTransform* above = pickup->getParentTransform();
  eQuat local = facing;
  // The camera's rotation is taken relative to the parent transform's rotation, so the parent's
  // world rotation applied to local gives the camera's facing; world and local are set together.
  if (above) local.mulConjugate(above->getWorld().rotation);
  pickup->_local.rotation = local.normalize();
  // Scale follows the replaced transform's animation, evaluated at the pickup's player.
  if (_sourceCtrl) pickup->_local.scale = _sourceCtrl->evaluate(pickup->player()).scale;
  pickup->markBoundDirty();
}

void eAddPowerUp::restart() {
  _billboarding = false;
  // Only the default placement under a node is restored; the other two modes keep what they have.
  if (_reattachToParentSpace || _attachToSceneRoot || !_powerUp || !_target) return;
  eGroup* under = eKindCast<eGroup>(_target.get());
  if (eTransform* t = eKindCast<eTransform>(_powerUp.get())) {
    t->_local = ownSizeUnder(_target);
    t->markBoundDirty();
  }
  // Turns back on the inheritance that "detach" clears, so the pickup again follows its node.
  _powerUp->setFlag(NF_SRP_INHERITANCE);
  if (under) under->attachChild(_powerUp, -1);
  ePivot* pivot = eKindCast<ePivot>(_powerUp.get());
  _powerUp->reset(pivot ? pivot->player() : nullptr);
}

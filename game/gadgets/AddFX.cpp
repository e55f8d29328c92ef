/*
 * Loads an effect scene into a gadget and plays it on demand. At begin, findRoot picks the parent
 * group and the cached private copy is hung under it, disabled and paused; end detaches it. The
 * dispatcher's "attachAndPlay" and playAt lead to play, while "restartTarget" and restart lead to
 * rewind, and both paths check _effect first.
 */
#include "game/gadgets/AddFX.h"

#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"
#include "jix/NodeRefLinker.h"
#include "render/Environment.h"
#include "scene/Cache.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eAddFX, "eAddFX", 0x00465720, &Gadget::typeInfo, plain, eAddFX::dispatcher)

namespace {

const char kSharedRootName[] = "eAddFX_ROOT_GROUP_NAME";

}  // namespace

int32_t eAddFX::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("fxArName", eField<&eAddFX::fxArName>(), "");
    e->enumStringField("rootName", eField<&eAddFX::rootName>(), "");
    e->enumBoolField("applyPlaySRP", eField<&eAddFX::applyPlaySRP>(), true);
    e->enumMessage("restartTarget", nullptr);
    e->enumMessage("attachAndPlay", nullptr);
    return noHandler(object, message);
  }
  eAddFX* fx = static_cast<eAddFX*>(object);
  if (!fx) return noHandler(object, message);
  if (message->is("restartTarget")) {
    // Both messages are answered 1 even when no effect was loaded.
    if (fx->_effect) fx->rewind();
    return 1;
  }
  if (message->is("attachAndPlay")) {
    if (fx->_effect) fx->play();
    return 1;
  }
  return noHandler(object, message);
}

void eAddFX::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _effect = nullptr;
  eGroup* root = findRoot(actor);
  if (!root) return;
  // getPrivate hands out a copy, so gadgets sharing a file never share nodes.
  eRef<eRefCounter> loaded = Cache::getPrivate(fxArName, loadSceneArchive);
  ePivot* effect = eKindCast<ePivot>(loaded.get());
  if (!effect) error("there must be ePivot inside '%s'", fxArName.c_str());
  _effect = effect;
  root->attachChild(effect, -1);
  loadProxies(effect, -1, true);
  removeALBoxes(effect, false);
  // Updated with the root's subtree, off until played, also after restarts.
  effect->setFlag(NF_CTRL_AS_CHANGE | NF_UPDATED);
  effect->clearFlag(NF_INIT_ENABLED | NF_ENABLED);
  effect->pauseAnimation();
}

eGroup* eAddFX::findRoot(Actor* actor) {
  eScene* scene = eScene::getCurrent();
  if (!rootName.isEmpty()) {
    NodeRefLinker linker;
    // The path is resolved from the actor and reported under "<gadget>.rootName"; the cast assumes
    // the linker checked the group type.
    return static_cast<eGroup*>(linker.link(scene, actor, _name + ".rootName", rootName, &eGroup::typeInfo));
  }
  if (fxArName.isEmpty()) error(" 'fxArName' must be initialized");
  // The shared root is reused if the scene already has it, else created once and attached to the
  // scene.
  if (eGroup* shared = static_cast<eGroup*>(findNodeByNameAndType(scene, eString(kSharedRootName), &eGroup::typeInfo)))
    return shared;
  eEnvironment* shared = new eEnvironment(eString(kSharedRootName));
  scene->attachChild(shared, -1);
  return shared;
}

void eAddFX::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  if (_effect) _effect->detachFromParent();
  _effect = nullptr;
}

void eAddFX::restart() {
  if (!_effect) return;
  // Clearing the initial-enabled flag keeps later restarts from turning the effect back on.
  _effect->clearFlag(NF_INIT_ENABLED);
  rewind();
}

void eAddFX::playAt(const eSRP& srp) {
  if (!_effect) return;
  if (applyPlaySRP) {
    // Local and world are both set so the effect appears at srp before the next world update.
    _effect->_local = srp;
    _effect->_world = srp;
    _effect->markBoundDirty();
  }
  play();
}

void eAddFX::play() {
  _effect->setFlag(NF_ENABLED);
  _effect->play(0, 0, 0);
}

void eAddFX::rewind() {
  // Resetting to its player's start puts the animation back to the beginning before it is
  // disabled.
  _effect->reset(_effect->player());
  _effect->clearFlag(NF_ENABLED);
  _effect->pauseAnimation();
}

/*
 * Attaches one node to the actor's tree when the gadget's state begins and detaches it when the
 * state ends. begin reads three per-state texts, picks the group that receives the node, then
 * either builds a node from "type" and "arName" (makeNode) or moves an existing scene node
 * (takeSceneNode). The node is kept in _addedNode so end detaches exactly what begin attached, and
 * begin clears it first so a failed lookup leaves nothing for end to remove.
 */
#include "game/gadgets/AddNode.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/NodeRefLinker.h"
#include "jix/ScriptError.h"
#include "jix/mbr.h"
#include "jix/State.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eAddNode, "eAddNode", 0x00465719, &Gadget::typeInfo, plain, eAddNode::dispatcher)

int32_t eAddNode::dispatcher(eObject* object, eMsg* message) {
  // Only the enumeration message is handled here; every message, enumerated or not, is still
  // passed on to noHandler.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : {"nodeName", "arName", "sceneNodeName"})
      e->enumStringProperty(key, &eString2::typeInfo, true);
    // "type" defaults to PARTICLE, so a gadget that sets only "arName" loads a particle effect.
    e->enumIntField("type", eField<&eAddNode::_type>(), PARTICLE);
    e->enumIntConst("PARTICLE", PARTICLE);
    e->enumIntConst("TRANSFORM", TRANSFORM);
    e->enumIntConst("TRIMESH", TRIMESH);
  }
  return noHandler(object, message);
}

void eAddNode::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _addedNode = nullptr;
  const eString prefix = _name + ".";
  auto text = [&](const char* key) {
    // Keys are "<gadget name>.<key>": for a gadget named "fx" the node name comes from
    // "fx.nodeName". Without a state every text is empty.
    return eString(state ? state->getString((prefix + key).c_str(), "") : "");
  };
  const eString nodeName = text("nodeName");
  const eString sceneNodeName = text("sceneNodeName");
  const eString arName = text("arName");

  // Only a group can take the node.
  eGroup* target = actor;
  if (!nodeName.isEmpty()) {
    // The cast holds because the lookup asks for eGroup's type; an empty nodeName keeps the actor
    // itself as the target.
    target = static_cast<eGroup*>(findNodeByNameAndType(actor, nodeName, &eGroup::typeInfo));
    if (!target) scriptFatal("addNode", 55, "Not such node '%s' referenced from eAddNode.", nodeName.c_str());
  }
  // A non-empty "sceneNodeName" takes precedence, and "arName" and "type" are then ignored.
  _addedNode = sceneNodeName.isEmpty() ? makeNode(arName.c_str()) : takeSceneNode(actor, target, sceneNodeName);
  // takeSceneNode and makeNode can both return null, and then nothing is attached.
  if (_addedNode) target->attachChild(_addedNode, -1);
}

eRef<eNode> eAddNode::takeSceneNode(Actor* actor, eGroup* target, const eString& path) {
  NodeRefLinker linker;
  eNode* node = linker.link(eScene::getCurrent(), actor, _name + ".sceneNodeName", path, &eNode::typeInfo);
  if (!node) return nullptr;
  // Under itself the tree would hang on itself.
  if (mbr::isSelfOrAncestor(target, node)) {
    warning("scene node '%s' holds the node it should go under: nothing is added.", path.c_str());
    return nullptr;
  }
  if (eTransform* t = eKindCast<eTransform>(node)) {
    // Resetting to identity first drops the placement the node had under its old parent, so only
    // the scale differs from identity. Example: an actor of world scale 4 gives local scale 0.25.
    t->_local = eSRP::identity();
    t->markBoundDirty();
    // Keeps its size under a scaled actor; a flat actor leaves it at 1.
    const float actorScale = actor->getWorld().scale;
    t->_local.scale = actorScale != 0 ? 1 / actorScale : 1;
    t->markBoundDirty();
  }
  node->setFlag(NF_UPDATED);
  return node;
}

eRef<eNode> eAddNode::makeNode(const char* arName) {
  // "arName" serves here as the new transform's name.
  if (_type == TRANSFORM) return new eTransform(eString(arName), nullptr);
  if (_type == TRIMESH) {
    eRef<eRefCounter> loaded = loadSceneArchive(arName);
    eRef<eTransform> wrapper = new eTransform(eString(), nullptr);
    wrapper->_local.scale = kModelScale;
    // Without a node in the archive the wrapper is still returned, an empty scaled transform.
    if (eNode* model = eKindCast<eNode>(loaded.get())) wrapper->attachChild(model, -1);
    turnCollisionOff(wrapper, false, false);
    return eRef<eNode>(wrapper.get());
  }
  // An unknown type value also ends here, as does PARTICLE with an empty arName.
  if (_type != PARTICLE || !arName[0]) error("arName or type not initialized correctly.");
  // Every gadget its own copy of the shared effect.
  eRef<eRefCounter> effect = Cache::getPrivate(eString("particle/") + arName, loadSceneArchive);
  // A cached object that is not a node yields null, and begin attaches nothing.
  return eRef<eNode>(eKindCast<eNode>(effect.get()));
}

void eAddNode::end(Actor* actor, State* state) {
  if (_addedNode) {
    // Detaches from whatever parent the node has now, which for a moved scene node is the target,
    // not its old place.
    _addedNode->detachFromParent();
    _addedNode = nullptr;
  }
  Gadget::end(actor, state);
}

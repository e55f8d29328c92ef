/*
 * Implements the scene searches and bulk node edits as eTraverseAction subclasses handed to the
 * root's traverse. Each search stores the first node that passes its test and returns TR_STOP, so
 * the result stays null when nothing matches. The edits use the EveryNode template, which runs a
 * lambda at each node and always continues the walk. Several edits call through theSceneHooks and
 * do nothing for a node whose hook is null. getReadablePath walks up the parent links instead of
 * traversing.
 */
#include "scene/actions.h"

#include <cstring>
#include <iostream>

#include "collision/ALBox.h"
#include "core/lang/Exception.h"
#include "core/math/MathText.h"
#include "render/Material.h"
#include "scene/Geometry.h"
#include "scene/Group.h"
#include "scene/LateKind.h"
#include "scene/Scene.h"
#include "scene/SceneHooks.h"
#include "scene/TraverseAction.h"

// The hooks other subsystems fill in; every use below checks the pointer before calling it.
eSceneHooks theSceneHooks;

eNode* findNode(eNode* root, const eString& name) {
  struct FindFirst : eTraverseAction {
    eNode* result = nullptr;
    eString name;
    int32_t action(eNode* node) override {
      // A name that differs keeps the walk going; the first equal one ends it with TR_STOP.
      if (std::strcmp(node->_name.c_str(), name.c_str()) != 0) return TR_CONTINUE;
      result = node;
      return TR_STOP;
    }
  } find;
  find.name = name;
  // The traverse result is not used; find.result is the answer and stays null when no node
  // matched.
  root->traverse(&find);
  return find.result;
}

eNode* findNode(eNode* root, const eTypeInfo* type) {
  struct FindFirst : eTraverseAction {
    eNode* result = nullptr;
    const eTypeInfo* type = nullptr;
    int32_t action(eNode* node) override {
      if (!node->isKindOf(type)) return TR_CONTINUE;
      result = node;
      return TR_STOP;
    }
  } find;
  find.type = type;
  root->traverse(&find);
  return find.result;
}

eNode* findNodeByNameStartsWith(eNode* root, const eString& prefix, const eTypeInfo* type) {
  struct FindByNameStartsWith : eTraverseAction {
    eNode* result = nullptr;
    eString prefix;
    const eTypeInfo* type = nullptr;
    int32_t action(eNode* node) override {
      // Both the prefix and the kind must match, so a node with the right name but the wrong kind
      // is passed over.
      if (!node->_name.startsWith(prefix) || !node->isKindOf(type)) return TR_CONTINUE;
      result = node;
      return TR_STOP;
    }
  } find;
  find.prefix = prefix;
  // isKindOf is never given null here.
  find.type = type ? type : &eNode::typeInfo;
  root->traverse(&find);
  return find.result;
}

eNode* findNodeByNameAndType(eNode* root, const eString& name, const eTypeInfo* type) {
  struct FindNodeByNameAndType : eTraverseAction {
    eNode* result = nullptr;
    eString name;
    const eTypeInfo* type = nullptr;
    int32_t action(eNode* node) override {
      if (std::strcmp(node->_name.c_str(), name.c_str()) != 0 || !node->isKindOf(type)) return TR_CONTINUE;
      result = node;
      return TR_STOP;
    }
  } find;
  find.name = name;
  find.type = type;
  root->traverse(&find);
  return find.result;
}

// Counts each visited node, the root included: a group with two childless children gives 3.
int32_t countNodes(eGroup* root) {
  struct CountNodes : eTraverseAction {
    int32_t count = 0;
    int32_t action(eNode*) override {
      ++count;
      return TR_CONTINUE;
    }
  } counter;
  root->traverse(&counter);
  return counter.count;
}

namespace {

// An action that does the same at every node and visits the whole subtree.
template <class F>
struct EveryNode : eTraverseAction {
  // The functor is stored by value in the action for the length of one walk.
  explicit EveryNode(F f) : f(f) {}
  int32_t action(eNode* node) override {
    f(node);
    return TR_CONTINUE;
  }
  F f;
};

template <class F>
void forEveryNode(eNode* root, F f) {
  // Drops traverse's return value; setWSCDirty is the one edit that passes it on.
  EveryNode<F> action(f);
  root->traverse(&action);
}

}  // namespace

void makeMaterialsTwoSided(eNode* root) {
  forEveryNode(root, [](eNode* n) {
    // Geometries without a material are passed over.
    if (eGeometry* geometry = eKindCast<eGeometry>(n))
      if (eMaterial* material = geometry->getMaterial()) material->_flags |= eMaterial::TWO_SIDED;
  });
}

void convertDrawPass1ToDrawPass2(eNode* root) {
  forEveryNode(root, [](eNode* n) {
    // Only nodes with the pass-1 bit change. For flags PASS1|PASS3, PASS1 is cleared and PASS2
    // set, giving PASS2|PASS3. A node that already had PASS2 alone is not touched.
    if (n->_flags & NF_PASS1) n->_flags = (n->_flags & ~(NF_PASS1 | NF_PASS2)) | NF_PASS2;
  });
}

void hideNodes(eNode* root) {
  forEveryNode(root, [](eNode* n) { n->_flags &= ~NF_VISIBLE; });
}

void unhideNodes(eNode* root) {
  forEveryNode(root, [](eNode* n) { n->_flags |= NF_VISIBLE; });
}

// Same as hideNodes, restricted to group roots; showAll mirrors unhideNodes.
void hideAll(eGroup* root) { hideNodes(root); }

void showAll(eGroup* root) { unhideNodes(root); }

int32_t setWSCDirty(eGroup* root) {
  // Builds the action directly instead of through forEveryNode, so the traverse result can be
  // returned.
  EveryNode action([](eNode* n) { n->_flags |= NF_WORLD_CHANGED; });
  return root->traverse(&action);
}

void turnCollisionOff(eGroup* root, bool skipRoot, bool) {
  forEveryNode(root, [=](eNode* n) {
    // Zone-kind nodes keep their flags and collision box, and so does root itself when skipRoot is
    // set.
    if ((skipRoot && n == root) || kZoneKind.test(n)) return;
    // 255 sets every bit of the low byte of the no-collide flags.
    n->setNoCollideFlags(255);
    n->setALBox(nullptr);
  });
}

void removeALBoxes(eGroup* root, bool skipRoot) {
  forEveryNode(root, [=](eNode* n) {
    // Same skips as turnCollisionOff, but the no-collide flags stay as they are.
    if ((skipRoot && n == root) || kZoneKind.test(n)) return;
    n->setALBox(nullptr);
  });
}

void turnCollisionOn(eGroup* root) {
  // Clears every flag at every node, zones and root included.
  forEveryNode(root, [](eNode* n) { n->setNoCollideFlags(0); });
}

void propagateNoCollideFlags(eGroup* root, uint32_t flags) {
  // Only the low 16 bits count: flags 0x10003 adds 0x0003, so a node at 0x0100 ends at 0x0103.
  const uint16_t bits = uint16_t(flags & 0xFFFF);
  forEveryNode(root, [=](eNode* n) { n->setNoCollideFlags(uint16_t(n->_noCollide | bits)); });
}

void reloadScripts(eGroup* root) {
  forEveryNode(root, [](eNode* n) {
    // Only actor-kind nodes reload, and only when the hook is set.
    if (!kActorKind.test(n) || !theSceneHooks.reloadActorScript) return;
    try {
      theSceneHooks.reloadActorScript(n);
    } catch (const eException& e) {
      std::cout << e.message() << std::endl;
      std::clog << e.message() << std::endl;
    }
  });
}

void removeSoundKeys(eGroup* root) {
  forEveryNode(root, [](eNode* n) {
    if (kSndEmiterKind.test(n) && theSceneHooks.removeSoundKeys) theSceneHooks.removeSoundKeys(n);
  });
}

void detachNode(eGroup* root, const eString& name) {
  // The name is captured by reference and looked up among the direct children of each group, root
  // included.
  forEveryNode(root, [&](eNode* n) {
    if (eGroup* g = eKindCast<eGroup>(n))
      if (eNode* child = g->findChild(name)) child->detachFromParent();
  });
}

void validateTriMeshes(eNode* root) {
  forEveryNode(root, [](eNode* n) {
    // Reset first, so a node with no transform above it ends with null rather than a stale
    // pointer.
    n->_parentTransform = nullptr;
    // Starts at the parent, so a transform never counts as its own nearest transform.
    for (eGroup* g = n->_parent; g; g = g->_parent)
      if (eTransform* t = eKindCast<eTransform>(g)) {
        n->_parentTransform = t;
        break;
      }
  });
}

void validatePassMasks(eNode* root) {
  forEveryNode(root, [](eNode* n) {
    // Geometries reapply their material through the hook; any other node asks its parent to update
    // its pass mask, and a parentless root does nothing.
    if (kGeometryKind.test(n)) {
      if (theSceneHooks.reapplyMaterial) theSceneHooks.reapplyMaterial(n);
    } else if (n->_parent) {
      n->_parent->updatePassMask();
    }
  });
}

void dumpRefCounts(eGroup* root) {
  forEveryNode(root, [](eNode* n) { std::clog << n->_name << " has " << n->refCount() << " refs" << std::endl; });
}

void dumpValidALBoxes(eNode* root) {
  forEveryNode(root, [](eNode* n) {
    eALBox* box = n->_albox;
    // Only boxes that exist and are registered are printed: name, index, then bounds.
    if (!box || !box->isRegistered()) return;
    eBox3 bounds;
    box->getBox(&bounds);
    std::cout << "alive albox at node " << n->_name << std::endl;
    std::cout << box->_index << std::endl;
    std::cout << bounds << std::endl;
  });
}

eNode* getSceneAmbientSoundEmitter(eNode* root) {
  static const char* const kName = "&SceneAmbSndEmtr";
  // An existing emitter of that name anywhere under root is returned before any new one is made.
  if (eNode* found = findNode(root, eString(kName))) return found;
  eScene* scene = eScene::getCurrent();
  // Creating one needs both a current scene and the hook; without them the result is null.
  if (!scene || !theSceneHooks.newAmbientSoundEmitter) return nullptr;
  eNode* emitter = theSceneHooks.newAmbientSoundEmitter();
  emitter->_name = kName;
  // The new emitter goes in at index 0 of the current scene, which need not be root.
  scene->attachChild(emitter, 0);
  return emitter;
}

eString getReadablePath(eNode* node) {
  eString path = node->_name;
  // Builds the path leaf first by prefixing each kept ancestor. For "lamp" under group "room"
  // under the scene: "lamp", then "room/lamp", then "$/room/lamp".
  for (eNode* n = node; n->_parent; n = n->_parent) {
    eGroup* p = n->_parent;
    // Parents named like their child, parents whose name starts with '#', and environment nodes
    // are left out of the path.
    if (p->_name == n->_name || p->_name.startsWith("#") || kEnvironmentKind.test(p)) continue;
    if (p->isKindOf(&eScene::typeInfo))
      path = "$/" + path;
    else
      path = p->_name + "/" + path;
  }
  return path;
}

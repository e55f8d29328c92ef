/*
 * Uses a triangle mesh from the actor's subtree as the gadget's collision shape. begin finds the
 * mesh through one of three properties tried in a fixed order and sets its collision-off flag. It
 * then hands the mesh's axis-aligned box to the actor. When the actor's list passes a query to
 * this gadget, the flag is cleared for one item visit and then restored. end clears the flag for
 * good; restart sets it again.
 */
#include "collision/CollisionMesh.h"

#include <cmath>
#include <iostream>

#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "render/SceneDump.h"
#include "scene/GeoSet.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eCollisionMesh, "eCollisionMesh", 0x0002FC03, &eCollision::typeInfo, plain, eCollisionMesh::dispatcher)

namespace {

// What a missing mesh leaves for the reader: the whole scene on the log stream.
void dumpCurrentScene() {
  if (eScene* scene = eScene::getCurrent()) dumpScene(scene, std::clog);
}

}  // namespace

int32_t eCollisionMesh::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("findFirst", nullptr, true);
    e->enumStringProperty("meshName", &eString2::typeInfo, true);
    e->enumStringProperty("meshNameStartsWith", &eString2::typeInfo, true);
  }
  return eCollision::dispatcher(object, message);
}

eTriMesh* eCollisionMesh::findMesh(Actor* actor, State* state) {
  // findFirst defaults to true, so the two name properties are read only when an instance sets it
  // to false.
  if (state->getBool((_name + ".findFirst").c_str(), true)) {
    eTriMesh* mesh = static_cast<eTriMesh*>(findNode(actor, &eTriMesh::typeInfo));
    if (!mesh) {
      // The scene is dumped before each fatal so the log shows which nodes existed.
      dumpCurrentScene();
      scriptFatal("collision", 654, "no trimesh named found in actor '%s'", actor->_name.c_str());
    }
    return mesh;
  }
  const char* prefix = state->getString((_name + ".meshNameStartsWith").c_str(), "");
  // The default empty prefix falls through to the exact-name lookup.
  if (*prefix) {
    eTriMesh* mesh = static_cast<eTriMesh*>(findNodeByNameStartsWith(actor, eString(prefix), &eTriMesh::typeInfo));
    if (!mesh) {
      dumpCurrentScene();
      scriptFatal("collision", 685, "no trimesh named : '%s' found in actor '%s' ['%s']", prefix,
                  actor->_name.c_str(), actor->_scriptName.c_str());
    }
    return mesh;
  }
  // Only a mesh answers the name: a transform of the same name above it is no mesh.
  const char* name = state->getString((_name + ".meshName").c_str(), "");
  eTriMesh* mesh = static_cast<eTriMesh*>(findNodeByNameAndType(actor, eString(name), &eTriMesh::typeInfo));
  if (!mesh) {
    dumpCurrentScene();
    scriptFatal("collision", 671, "no trimesh named : '%s' found in actor '%s' ['%s']", name, actor->_name.c_str(),
                actor->_scriptName.c_str());
  }
  return mesh;
}

void eCollisionMesh::begin(Actor* actor, State* state) {
  eCollision::begin(actor, state);
  eTriMesh* mesh = findMesh(actor, state);
  _mesh = mesh;
  const eGeoSet* set = mesh->getGeoSet();
  // A set with one triangle passes without a tree; two triangles with an empty tree raise the
  // error.
  const bool hasTree = set && set->_boxTree && set->_boxTree->count > 0;
  if (set && set->getTriangleCount() >= 2 && !hasTree) error("mesh '%s' has no ABB tree.", mesh->_name.c_str());
  mesh->setCollisionDisabled(true);
  moveBoxToActor(actor);
}

void eCollisionMesh::moveBoxToActor(Actor* actor) {
  eALBox* meshBox = _mesh->getALBox();
  if (!meshBox) return;
  eBox3 box;
  meshBox->getBox(&box);
  // Example: a box from (0,0,0) to (4,2,2) gives c = (2,1,1).
  const ePoint3 c = (box.min + box.max) * 0.5f;
  if (eALBox* actorBox = actor->getALBox()) {
    // An actor box that already exists keeps its size and is only re-centred on the mesh, while
    // the mesh loses its own box.
    _mesh->setALBox(nullptr);
    actorBox->setCentre(c);
    return;
  }
  // The actor's movement re-centres its box on the actor: grown by the
  // distance between the two centres, it still covers the mesh then.
  const ePoint3 h = (box.max - box.min) * 0.5f;
  const ePoint3 d = c - actor->getWorld().position;
  // Example: h = (2,1,1) and the actor at (0,1,1) give d = (2,0,0) and e = (4,1,1), so the new box
  // spans (-2,0,0) to (6,2,2).
  const ePoint3 e(h.x + std::fabs(d.x), h.y + std::fabs(d.y), h.z + std::fabs(d.z));
  _mesh->setALBox(nullptr);
  new eALBox(actor, eBox3{c - e, c + e});
}

void eCollisionMesh::end(Actor* actor, State* state) {
  if (_mesh) _mesh->setCollisionDisabled(false);
  Gadget::end(actor, state);
}

void eCollisionMesh::restart() {
  eCollision::restart();
  if (_mesh) _mesh->setCollisionDisabled(true);
}

int32_t eCollisionMesh::acceptQuery(eIsectAction* query) {
  eTriMesh* mesh = _mesh;
  if (!mesh) return 0;
  // The earlier state is saved so that a flag already clear, as after end, stays clear after the
  // visit.
  const bool off = mesh->getFlags() & eGeometry::NF_COLLISION_DISABLED;
  mesh->setCollisionDisabled(false);
  // The visit's answer passes unchanged to the list's walk, where 1 or 2 stops it.
  const int32_t r = query->visitItemNode(this);
  mesh->setCollisionDisabled(off);
  return r;
}

/*
 * Builds the pieces the forest's writers share: a proxy that loads a script at a position and turn
 * under a parent, actors with a flat body and a looping track, creatures that instead get a
 * root-motion walk, collision shapes hung under a placed transform, and actor archives written to
 * the character path that the scripts name.
 */
#include "tools/ForestParts.h"

#include "anim/Track.h"
#include "collision/IsectAction.h"
#include "jix/Actor.h"
#include "render/Material.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "scene/Proxy.h"
#include "tools/DemoMedia.h"
#include "tools/DemoNpcMedia.h"

namespace demo {

eProxy* placeProxy(eGroup* parent, const std::string& name, const char* script, int32_t category,
                   const ePoint3& at, const eQuat& turn) {
  eProxy* proxy = new eProxy;
  proxy->setName(eString(name.c_str()));
  proxy->_category = category;
  proxy->_fileName = eString(script);
  // Starting from the identity keeps the proxy's scale at one; only position and rotation are set.
  eSRP srp = eSRP::identity();
  srp.position = at;
  srp.rotation = turn;
  proxy->setLocal(srp);
  parent->attachChild(proxy, -1);
  return proxy;
}

void playLoop(ePivot* actor, float ticks) {
  // The track "loop" runs from 0 to ticks with LT_REPEAT and is played as soon as it is appended.
  actor->play(actor->_tracks.append(new eTrack(eString("loop"), 0, ticks, LT_REPEAT)), 0, 0);
}

eRef<Actor> plainActor(const char* name, uint32_t colour, const ePoint3& half, float ticks) {
  eRef<Actor> actor = new Actor(eString(name), nullptr);
  actor->_flags |= NF_SRP_INHERITANCE;
  flatBox((std::string(name) + "Body").c_str(), actor.get(), colour, half)
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
  playLoop(actor.get(), ticks);
  return actor;
}

eRef<Actor> creature(const char* name, uint32_t colour, const ePoint3& half, float stride) {
  eRef<Actor> actor = new Actor(eString(name), nullptr);
  actor->_flags |= NF_SRP_INHERITANCE;
  // A walking creature gets a 30-tick walk whose motion is -stride*30 along Y, so a stride of 6
  // covers 180 a loop, 6 a tick toward its -Y face; others get the default 30-tick loop.
  if (stride > 0) {
    actor->_flags |= NF_CTRL_AS_CHANGE;
    addStride(actor.get(), "walk", ePoint3(0, -stride * 30, 0), 30);
  } else {
    playLoop(actor.get());
  }
  eTransform* head = new eTransform(eString((std::string(name) + "Head").c_str()), actor.get());
  eSRP at = eSRP::identity();
  // The head sits on the body's front top edge; puppy half (8,14,10) puts it at (0,-14,10).
  at.position = ePoint3(0, -half.y, half.z);
  head->setLocal(at);
  // The face cube's half extent is 0.6 of the body's half x, so 8 gives 4.8.
  const float h = half.x * 0.6f;
  for (eTriMesh* part : {flatBox((std::string(name) + "Body").c_str(), actor.get(), colour, half),
                         flatBox((std::string(name) + "Face").c_str(), head, rgb(235, 225, 200), ePoint3(h, h, h))})
    part->setNoCollideFlags(eIsectAction::NO_CAMERA | eIsectAction::NO_HERO);
  return actor;
}

template <class Shape>
Shape* collisionShape(const char* name, eGroup* parent, const ePoint3& at, float radius, float height,
                      uint32_t surface) {
  Shape* shape = new Shape;
  shape->setName(eString(name));
  shape->_radius = radius;
  // Only a shape that has a _height member, the cylinder, takes height; a sphere ignores it.
  if constexpr (requires { shape->_height; }) shape->_height = height;
  eRef<eMaterial> material = new eMaterial;
  material->_surface.pp = surface;
  shape->setMaterial(material.get());
  shape->_noCollide = 0;
  placedTransform((std::string(name) + "At").c_str(), parent, at)->attachChild(shape, -1);
  return shape;
}
// The explicit instantiations let other files link against these two kinds, since the template is
// defined only here.
template eSphNode* collisionShape<eSphNode>(const char*, eGroup*, const ePoint3&, float, float, uint32_t);
template eCylNode* collisionShape<eCylNode>(const char*, eGroup*, const ePoint3&, float, float, uint32_t);

bool writeCharacter(const std::string& folder, const std::string& name, Actor* actor) {
  // For "boar" this writes folder/build/win32/characters/boar/boar.ea.
  return writeMediaFile(folder, ("build/win32/characters/" + name + "/" + name + ".ea").c_str(),
                        archiveBytes(actor));
}

bool writeScriptedActors(const std::string& folder, std::initializer_list<std::vector<ScriptedActor>> groups) {
  // Groups and their actors are written in the order given, and writing stops at the first
  // failure, leaving the earlier files in place.
  for (const std::vector<ScriptedActor>& group : groups)
    for (const ScriptedActor& p : group)
      if (!writeCharacter(folder, p.name, p.actor.get())) return false;
  return true;
}

}  // namespace demo

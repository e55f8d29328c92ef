#pragma once
// A node under the actor (or under its group ".nodeName") for as long as the
// gadget's state is active: a private copy of a "particle/" effect, an empty
// transform, a model file wrapped in a transform of scale 2.5 without
// collision, or an existing scene node moved under the actor (scale 1 / the
// actor's, 1 for an actor of scale 0). Entering the state (begin) adds it,
// leaving (end) removes it; a moved scene node leaves the scene tree too. An
// unresolved path adds nothing, nor, after a Gadget::warning, a node that is or
// holds the one it would go under. The texts are read per state:
// "<gadget>.nodeName", ".arName", ".sceneNodeName". Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "jix/Gadget.h"

class eGroup;
class eNode;

class eAddNode : public Gadget {
  E_DECLARE_CLASS(eAddNode);

 public:
  // Kinds of "type".
  enum Kind : int32_t { PARTICLE = 0, TRANSFORM = 1, TRIMESH = 2 };
  // A model's wrapper scales it by this.
  static constexpr float kModelScale = 2.5f;

  // The properties and the kinds.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Adds the node (fatal: an unknown "nodeName", an unknown type, a particle
  // without "arName").
  void begin(Actor* actor, State* state) override;
  // Removes it.
  void end(Actor* actor, State* state) override;

  eNode* addedNode() const { return _addedNode; }

  eRef<eNode> _addedNode;
  int32_t _type = PARTICLE;

 private:
  // The scene node named by path, its transform reset to fit the actor's
  // scale; null (after the linker's report) when nothing answers, and
  // (after a warning) when it is the target or holds it.
  eRef<eNode> takeSceneNode(Actor* actor, eGroup* target, const eString& path);
  eRef<eNode> makeNode(const char* arName);
};

#pragma once
// The sky actor's gadget (eSkyManager, a post-update callback): the sky actor
// must be a direct child of the current scene (else the gadget error "Parent
// transform must be scene." with the three addresses and paths). The sky
// collides with nothing (its nodes lose their boxes). It becomes the
// scene's first child (child 0), with "altDepthFar" > 0 inside a new eDepthless
// with a far distance of its own: its children re-attached in descending byte
// order to draw back to front, "sun / sun" renamed, pass 2 nodes moved to pass
// 1 (the opaque pass), meshes boxed ±1e9 with fixed box and static bound (never
// culled). With "inheritObserverPos" it leaves the scene's update and, after
// every scene update, is put at the application observer, pushed "offset" along
// the view direction ("allowZMovement"), and only then updated, so its own
// animation runs at its final place. Main thread only.
#include <cstdint>

#include "jix/Gadget.h"
#include "scene/Scene.h"

class eSkyManager : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eSkyManager);

 public:
  // The four properties; every other message is not handled.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // A parent other than the current scene is the gadget's fatal error.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  void postUpdate() override;

  bool _inheritObserverPos = true;
  bool _registered = false;
  bool _allowZMovement = true;
  float _altDepthFar = -1;
  float _offset = 0;

 private:
  // Into a new depthless group at the scene's index 0, drawn back to front.
  void moveIntoDepthless(eScene* scene);
};

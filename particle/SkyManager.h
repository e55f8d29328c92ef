#pragma once
// The sky actor's gadget: the sky must be a direct child of the scene; it
// becomes the scene's first child, optionally inside a depthless group with
// a far distance of its own ("altDepthFar" > 0: its children re-ordered to
// draw back to front, drawn in the opaque pass, never culled), and after
// every scene update it is put at the observer ("inheritObserverPos"),
// pushed "offset" along the view direction, and only then animated, so its
// own animation runs at its final place. Main thread only.
//
// eSkyManager, the sky actor's gadget (a post-update callback): the actor must
// be the current scene's child (gadget error "Parent transform must be scene."
// with the three addresses and paths); it becomes child 0, with "altDepthFar" >
// 0 inside a new eDepthless (children re-attached in descending byte order,
// "sun / sun" renamed, pass 2 nodes moved to pass 1, meshes boxed ±1e9 with
// fixed box and static bound); with "inheritObserverPos" it leaves the scene's
// update and is placed at the application observer ("offset" along the view,
// "allowZMovement") and then updated after every scene update.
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

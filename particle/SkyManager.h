#pragma once
// The sky actor's gadget: the sky must be a direct child of the scene; it
// becomes the scene's first child, optionally inside a depthless group with
// a far distance of its own ("altDepthFar" > 0: its children re-ordered to
// draw back to front, drawn in the opaque pass, never culled), and after
// every scene update it is put at the observer ("inheritObserverPos"),
// pushed "offset" along the view direction, and only then animated, so its
// own animation runs at its final place. Main thread only.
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

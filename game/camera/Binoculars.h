#pragma once
// The overlay the follow camera shows while the player looks through the
// subjective view (a binocular mask, say): an animated pivot, a private copy of
// "<name>.ar" named after the gadget, hung as the last child of the scene's
// first eOrtho2D (its 2D layer). The follow camera plays it forward when the
// view opens (show), backward when it starts to close (retract) and hides it at
// the end (hide); update holds (pauses) the animation at whichever end it
// reaches.
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Gadget.h"

class ePivot;

class eBinoculars : public Gadget {
  E_DECLARE_CLASS(eBinoculars);

 public:
  // The string property "name".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Loads a private copy of the overlay and puts it under the eOrtho2D
  // layer; fatal without an ePivot overlay, a 2D layer or an animation track.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override { hide(); }

  void show();
  void retract();
  void hide();

  eRef<ePivot> _overlay;
  eString name{"binoculars"};
};

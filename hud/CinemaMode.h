#pragma once
// Cut-scene framing (eCinemaMode): two untextured black curtains (the lower one
// a copy sharing the vertices) slide in from the top and bottom of the overlay,
// over a quarter sine (sin(angle), the angle moving by the speeds per tick of
// eScene::currentStep()), and the HUD is sent away while they are in
// ("enableCinemaMode" sends the HUD's actor "hideUI" and "disableUI",
// "disableCinemaMode" "enableUI"; a weak link: a HUD that goes is skipped);
// "enableHint" slides in only the lower one, to make room for a hint text, and
// leaves the HUD alone. A kept actor's restart puts back the curtains its
// state shows (keepOverRestart), so that the count and the bands agree. The
// curtains are moved to pass 2 and are the overlay's first children, so
// everything else on the overlay draws over them. A count of
// the cinema modes that are on, shared by all (_ActiveCount: the gadgets
// between enable and disable, restart or end; below 0 is fatal
// "Cinema mode _ActiveCount  < 0"), answers "isAnyActive". The curtains move
// after each scene update (an ePostUpdateCallback of the scene current at
// begin), by degrees per tick of 1/30 s. A scene without an overlay is the
// gadget's fatal error. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"
#include "scene/Node.h"
#include "scene/Scene.h"

class eTransform;

class eCinemaMode : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eCinemaMode);

 public:
  // Cinema-mode gadgets between an enable and the matching disable, restart
  // or end; a gadget counts once.
  static int32_t _ActiveCount;

  // The three messages, the status and the properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eCinemaMode();
  // The curtains leave the overlay.
  ~eCinemaMode() override;

  // Builds both curtains, out and disabled, and joins the scene's post-update list.
  void begin(Actor* actor, State* state) override;
  // Leaves the post-update list and stops counting.
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Out, disabled and not counted.
  void restart() override;
  // Kept on: the curtains its mode shows, the HUD sent away again for the
  // full mode; kept off, or on its way out: out at once.
  void keepOverRestart() override;
  void postUpdate() override;
  // Whether a curtain is on the screen now: enabled and visible on its
  // overlay, some of its height inside the overlay's (the lower one shows
  // its top 32 units even when out, until the slide out turns it off). What
  // the frame log's " cinema" says.
  bool bandDrawn() const;
  // The gadget family's ticks per second and name.
  virtual float getUpdateRate() const { return 30.0f; }
  virtual const char* getFamilyName() const { return "eCinemaMode"; }

  eRef<eTransform> _topCurtain, _bottomCurtain;
  bool _closing = false;  // moving in
  bool _opening = false;  // moving out
  float _angle = 0;       // degrees: 0 out, 90 in
  float _inSpeed = 3;     // degrees per tick
  float _outSpeed = 3;
  float _curtainUpHeight = 60;    // of the upper band when in
  float _curtainDownHeight = 60;  // of the lower band when in
  // The HUD's actor "UserInterfaceGadget", or null.
  eWeakLink<eNode> _uiNode;
  bool _active = false;  // counted in _ActiveCount
  bool _hintOnly = false;  // the lower curtain alone ("enableHint")

 private:
  void activate();
  // Uncounted; a count below zero is fatal.
  void deactivate();
  // "hideUI" and "disableUI" to the HUD's actor.
  void sendHUDAway();
  // Sends the HUD's actor the message, when there is one.
  void tellHUD(const char* name);
};

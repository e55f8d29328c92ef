#pragma once
// The torpedo sight (eTorpedoMode): a full-screen operation (an eFSOp) in the
// post-draw list that, while scripts have it active ("activateTM" ..
// "passivateTM"), lays a mask over the finished frame in four quadrants
// mirrored about the screen's centre. The mask's height is "yScale" of the
// screen, and "oscilation" of the rest swings open and shut on a sine of period
// 10 ticks; bars of the mask's border colour close the space above and below.
// Clones of an actor share the one view: begins and ends are counted, so the
// first begin loads the mask and registers the view and the last end
// unregisters it. Main thread: scripts, game flow and the frame's draw step.
//
// Its properties: "bitmapName", the FloatValues "yScale" (1 when made) and
// "oscilation", "activateTM"/"passivateTM", "-notm" sets noTorpedoMode for the
// run. The first begin adds the mask (PAL8_RGBA8, clamped) as a further map of
// its blended, two-sided material; clone returns itself; while active each
// drawn frame moves _phase by the scene's step and draws map 0 in four mirrored
// quarters of height Y = y + (1 - y) o (s + 0.5), s = 0.5 sin(phase pi / 5),
// with bars of the mask texel (0.1, 0.1) while "yScale" is not 1; page 12 of
// the debug graph plots s and the heights.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "jix/FloatValue.h"
#include "particle/FSOp.h"
#include "render/Material.h"

class eNode;

class eTorpedoMode : public eFSOp {
  E_DECLARE_CLASS(eTorpedoMode);

 public:
  eTorpedoMode();

  // "parseOption" "-notm", the properties "bitmapName", "yScale" and
  // "oscilation" (FloatValue families), "activateTM" and "passivateTM",
  // then eFSOp's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The view itself: every clone shares it.
  eObject* clone(eCloner&) override { return this; }
  // The first begin without an end registers the view and adds the mask as
  // a further map of the material (the draw uses map 0, the first one ever
  // added); later begins only count.
  void begin(Actor* actor, State* state) override;
  // The last end unregisters the view.
  void end(Actor* actor, State* state) override;
  // Hidden; both heights blend on the current scene's clock. Alpha is left.
  void restart() override;
  // While active: the phase moves on by the scene's step, then the mask and
  // its bars are drawn over the screen in _color.
  void postDraw(eDrawContext* context) override;

  eString _bitmapName;
  eRef<eMaterial> _material;  // the mask's; untextured until the first begin
  FloatValue _yScale;  // 1 when made, as the property's default
  FloatValue _oscilation;
  bool _active = false;
  float _phase = 0;  // the swing's, in ticks of 1/30 s
  int32_t _beginCount = 0;

 private:
  // The scene whose player both heights run on: the clocks are dropped
  // when it dies, so a view that outlives it never reads a freed player.
  void dropDeadClocks();
  eWeakLink<eNode> _clockScene;
  bool _clocked = false;
};

// "-notm": no torpedo view draws for the rest of the run (tests put it back).
extern bool noTorpedoMode;

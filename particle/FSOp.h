#pragma once
// Full-screen operations: gadgets that draw over the finished frame in
// screen space. eFSOp keeps an overlay colour and a blendable opacity (the
// script property "alpha") and, when its class asks for it, sits in the
// current application's post-draw list between begin and end. eFSSprite is
// the game's fader: one quad over the whole screen, drawn through the
// shell's screen-overlay hook after everything else. eFSMB keeps the
// vocabulary and draws nothing. One of each lives for the whole run as the
// static gadgets "fsSprite" and "fsmb" (linkParticleLibrary pools them).
// Main thread only: begin and end come from scripts and game flow, the
// drawing from the frame's draw step.
//
// eFSOp is a Gadget and an ePostDrawCallback (the colour _color, the opacity
// _alpha, a FloatValue; "setColor" with an eFloatTriple sets the colour and is
// answered -1, so it goes on; while usesPostDraw is true, begin adds it to the
// current application's post-draw list once and end takes it out, with the
// three log lines on std::clog for a second begin, an end without registration
// and one in another application; one that dies registered leaves its
// application's list; restart puts alpha to 0 at once on the current scene's
// player, which it drops when that scene dies, so the static gadgets never read
// a freed player). eFSSprite ("fsSprite": an untextured, blended, two-sided
// material; _hidden; "-nofss" through its dispatcher sets noFullScreenSprite):
// begin installs fsSpriteHook as the shell's screen overlay, end clears it
// whichever sprite installed it; the hook draws theFSSprite() with the
// application's draw context: under GL_ALWAYS, above alpha 0, the unit quad in
// the colour at the alpha, then GL_LEQUAL whatever was drawn; on the debug
// graph's page 1 it plots alpha × 50 + 10 on channel 3. eFSMB ("fsmb"): alpha 0
// at begin. theFSSprite(), theFSMB(): staticInstance gadgets, never freed;
// resetFullScreenState for tests.
#include <cstdint>

#include "app/Application.h"
#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/FloatValue.h"
#include "jix/Gadget.h"
#include "render/Material.h"

class eNode;

class eFSOp : public Gadget, public ePostDrawCallback {
  E_DECLARE_CLASS(eFSOp);

 public:
  eFSOp() = default;
  // A registered operation leaves the list of its application while that
  // application is still the current one.
  ~eFSOp() override;

  // "setColor" (an eFloatTriple; answered as not handled, so it goes on to
  // the next receiver) and the "alpha" family of FloatValue.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Subclasses call these first (begin) and last (end) in their own.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // Blends follow the current scene's clock; alpha back to 0 at once.
  void restart() override;
  // Whether begin puts the operation in the post-draw list.
  virtual bool usesPostDraw() { return true; }
  void postDraw(eDrawContext*) override {}

  // The opacity now, 0 .. 1 as scripts blend it.
  float alpha();

  eApplication* _application = nullptr;  // whose post-draw list holds it; null when none
  ePoint3 _color{1, 1, 1};
  FloatValue _alpha;

 private:
  friend void resetFullScreenState();
  // The scene whose player _alpha runs on: the clock is dropped when the
  // scene dies, so a static operation never reads a freed player.
  void dropDeadClock();
  eWeakLink<eNode> _clockScene;
  bool _clocked = false;
};

class eFSSprite : public eFSOp {
  E_DECLARE_CLASS(eFSSprite);

 public:
  eFSSprite();

  // "parseOption" "-nofss", then eFSOp's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Installs the screen-overlay hook, which always draws theFSSprite().
  void begin(Actor* actor, State* state) override;
  // Clears the hook, whichever sprite installed it.
  void end(Actor* actor, State* state) override;
  bool usesPostDraw() override { return false; }
  // The quad at the current alpha over everything; the depth function is
  // GL_ALWAYS while it draws and GL_LEQUAL afterwards, also when the alpha
  // leaves nothing to draw.
  void postDraw(eDrawContext* context) override;

  eRef<eMaterial> _material;  // untextured, blended, two-sided
  bool _hidden = false;       // set by game flow and the movie player around their own screens
};

class eFSMB : public eFSOp {
  E_DECLARE_CLASS(eFSMB);

 public:
  eFSMB();

  // Alpha to 0 at once after eFSOp's begin.
  void begin(Actor* actor, State* state) override;
  bool usesPostDraw() override { return false; }
};

// The static fader and its silent sibling, made at their first use and
// never freed.
eFSSprite* theFSSprite();
eFSMB* theFSMB();

// "-nofss": the fader is off for the rest of the run.
extern bool noFullScreenSprite;

// The screen-overlay hook eFSSprite installs: theFSSprite() with the
// application's draw context (nothing without an application).
void fsSpriteHook();

// Tests only: "-nofss" off, both static gadgets as made (not begun, white,
// alpha 0 without clock, shown) and no screen-overlay hook.
void resetFullScreenState();

#pragma once
// The ball-throwing game (eBaseball, an ePowerBar): a power bar whose fill
// sweeps by itself. After "startBaseball" a sweep value s runs up by 5 x dt a
// tick (fill rate 1000) and the bar shows its distance from 100, |100 - s|,
// emptying and filling again; the actor hears "enableBallThrow" once at s >=
// 100, "finishBar" past 200, and "fire" at a positive debugFrame. "getResult"
// grades where the sweep stopped: (150, 200] in steps of 10 as 1..5, else 0. It
// also shows the match score, the hero's points against the gnome's, in the
// frame "RamkaSrodkowa" (180 x 72 at (213, 6)) at the top of the overlay, with
// 10-glyph score fields ("%.2i", ":" and "%.2i" at scale 0.45) under the
// translated word "arena_baseball" (scale 0.3, centred at y 12), so that it
// reads as the ball game's score; frame and fields show from "startBaseball" until a
// restart, hang on the bar's parent and go at end. The archive record is the
// gadget's. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "hud/PowerBar.h"
#include "scene/TriMesh.h"

class eTextField;

class eBaseball : public ePowerBar {
  E_DECLARE_CLASS(eBaseball);

 public:
  // "startBaseball", "stopBaseball", the three events, "debugFrame",
  // "getResult", "isZibScoreGE", "isGnomeScoreGE", "incZibScore",
  // "incGnomScore"; then the power bar's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eBaseball();
  ~eBaseball() override;

  // The bar's begin, then the frame and the score fields on its overlay,
  // hidden until the first pitch.
  void begin(Actor* actor, State* state) override;
  // The bar's end; the score fields and the frame leave the overlay.
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The bar's update, then one step of a running sweep.
  void update(eAnimate& player) override;
  // The bar's restart; the sweep stops, the bar and the scores go to 0 and
  // the score's frame is hidden until the next pitch.
  void restart() override;

  // The grade of the sweep value: 1..5 above 150 up to 200, else 0.
  int32_t result() const;

  // The fields: 0 the hero's score, 1 the colon, 2 the gnome's, 3 the word.
  static constexpr int32_t kFields = 4;
  eTextField* field(int32_t i) const { return _texts[i].get(); }
  eTriMesh* frame() const { return _frameNode; }
  float sweep() const { return _sweep; }
  bool active() const { return _active; }
  int32_t heroScore() const { return _heroScore; }
  int32_t gnomeScore() const { return _gnomeScore; }

  float _debugFrame = -1;  // script property

 private:
  void setScore(int32_t i, int32_t score);
  // The frame and its fields shown or hidden together.
  void showScore(bool shown);

  bool _active = false;
  float _sweep = 0;
  bool _throwEnabled = false;
  eRef<eTextField> _texts[kFields];
  int32_t _heroScore = 0;
  int32_t _gnomeScore = 0;
  eWeakLink<eTriMesh> _frameNode;  // the overlay holds it
};

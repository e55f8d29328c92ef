#pragma once
// The bonus running race (eBonusBieg): the pumped runner against the three
// computer runners "+rybak", "+gnom" and "+bosman", each walking its own spline
// with its own walker. It keeps the race clock ("start", "stop"), the best time
// in the level list's persistent float floatID (179999 ticks: no record), the
// player's place among the runners (frozen once the player's progress passes
// 2.99), sets the animation rate from the speed, shows lap, place, time and
// best time on the overlay under the scene's "OrthoNode", and tells its actor
// "runFinished" in every tick from the last lap on. The archive record is the
// walker's. Main thread only.
//
// A missing rival is a console line on standard output and is left out of the
// place. The best time's slot is one of theGame's persistent floats (a slot
// outside 0..31 is the gadget's fatal error naming it, so the save is never
// written past its table), written at once by "setBestRecord"; place = 1 +
// rivals whose trunc(parameter + laps) + projection is ahead. A rival's
// projection runs forward on the player's spline in steps of 3 x dt of the
// current scene, at most ceil(length / step) + 1 of them (one lap), then keeps
// its parameter. Eight 30-glyph "BiegTextField"s and three frame quads under
// "OrthoNode" (end takes the fields off; a begin again or the destructor the
// frames too). They show only while the race clock runs: every gadget of a
// script begins with its actor, long before its race, and the boxes would
// cover whatever the level shows there meanwhile.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "game/levelactors/BaseballBieg.h"
#include "scene/Transform.h"

class eGroup;
class eTextField;
class eTriMesh;


class eBonusBieg : public eBaseballBieg {
  E_DECLARE_CLASS(eBonusBieg);

 public:
  static constexpr float kNoRecord = 179999;
  static constexpr int32_t kFields = 8;
  static constexpr int32_t kRunners = 3;

  // "start", "stop", "setBestRecord", the labels' tags, "isLap", "isPlace",
  // "isBest", "numRunLoops", "floatID", "runFinished"; then the pumped
  // runner's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eBonusBieg();
  // The HUD leaves the overlay.
  ~eBonusBieg() override;

  // The runner's begin, the frames and fields under "OrthoNode", the best
  // time from the persistent float and the three runners (a missing one is
  // reported on the console and left out of the place).
  void begin(Actor* actor, State* state) override;
  // The runner's end; the fields leave the overlay, the frames stay.
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The walk, the clock, the texts and "runFinished". Costs the place: up to
  // three projections, each bounded by one lap of steps.
  void update(eAnimate& player) override;
  // The runner's restart; clock, place and projections back to the start
  // (the best time stays).
  void restart() override;
  // Then the animation rate from the speed.
  void incSpeed(float x) override;
  void decSpeed(float x) override;

  // 1 + the runners ahead of the player's progress; the stored place once
  // that progress passes 2.99.
  int32_t place();
  // The runner's parameter projected forwards onto the player's spline from
  // its last projection.
  float projectRunner(int32_t i);
  // Minutes, seconds, hundredths of a time in ticks.
  static eString clockText(float ticks);

  eTextField* field(int32_t i) const { return _texts[i].get(); }
  float runTime() const { return _runTime; }
  float bestTime() const { return _bestTime; }
  float projection(int32_t i) const { return _projection[i]; }
  // The place as last computed, without computing it.
  int32_t lastPlace() const { return _place; }

  // Script properties.
  eString _timeName{"race_time"};
  eString _placeName{"race_place"};
  eString _lapName{"race_lap"};
  eString _bestTimeName{"race_best_time"};
  float _numRunLoops = 1;
  int32_t _floatID = 2;

 private:
  // floatID as a persistent float's slot; outside 0..31 the gadget error.
  int32_t slot();
  // The best time into its persistent float and its field.
  void showBestTime();
  void buildHud(eGroup* ortho);
  // The frames and fields out of the overlay and released.
  void dropHud();
  // The frames and fields shown or hidden together.
  void showHud(bool shown);
  void findRunners();

  static constexpr int32_t kFrames = 3;
  eRef<eTriMesh> _frames[kFrames];  // right, left, middle: they stay past an end
  eRef<eTextField> _texts[kFields];
  // Weak: a rival taken out of the level mid-race leaves the race, its
  // walker with it (the actor holds it).
  eWeakLink<eTransform> _runners[kRunners];
  float _projection[kRunners] = {};
  eSplineWalk* _walkers[kRunners] = {};
  float _runTime = 0;
  bool _running = false;
  float _bestTime = kNoRecord;
  int32_t _place = 1;
};

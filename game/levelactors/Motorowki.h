#pragma once
// The motor-boat race (eMotorowki, an eSplineWalk, family "eMotorowki"): every
// computer boat is a spline walker that also measures its progress along a
// separate track spline and writes it, with its laps, into its row of the
// program-wide race table. The one gadget with processHero set measures the
// hero as well (laps, wrong way, race clock, place), builds the race HUD under
// the scene's "OrthoNode" and tells its actor "ZIBWin" or "ZIBLost" in every
// tick while the outcome holds. The achievement watcher reads the race time of
// the boat "bosman1" through the race hooks. The archive record is the
// walker's. Main thread only.
//
// Every boat projects its actor onto the track spline of "setTrackSpline"
// (projectOntoSpline, tolerance 1, from its last parameter; a jump above 0.5 is
// a lap) into its row playerID of the program-wide four-row eMotorowki::race
// table, which only "setTrackSpline" resets (a row outside 0..3 is the gadget's
// fatal error naming it). The processHero gadget builds the HUD under
// "OrthoNode" (held as a weak link; fatal "Cannot find ortho node in actor %s"
// without it): three frame quads ("ramkaPrawa", "ramkaLewa", "ramkaSrodkowa")
// and five 25-glyph "WyscigTextField"s (wrong way, lap, place, try again, time;
// end takes the first four off the overlay, a begin again or the destructor the
// rest; a restart writes the wrong-way text back after "hideTexts" emptied it;
// all of it shows only from "startTimeCounter", which starts the clock from
// nought and clears what an earlier race left; the lap's box stands below the
// HUD's energy bar, and its number never passes the three laps),
// and each tick counts the hero's laps (never below 0), the wrong way (shown
// below -90, hidden above 30 of signed distance, held for the 30 ticks after a
// restart), the clock ("%.2i:%.2i:%.2i" of minutes, seconds and hundredths) and
// the place (placeAt: rows strictly ahead). The race ends at its outcome or
// when the state that declares the gadget is left, whichever comes first: the
// clock stops, the lap and place boxes and the wrong way go at once, the
// clock's box (and a try-again text a loss showed) stays kFinalTimeTicks more,
// counted after each scene update, then goes too. It answers the level list's
// "getItemToCollectTypeTo" with 0x03e80700.
#include <cstddef>
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "game/npc/SplineWalk.h"

class eBezierSplineNode;
class eGeoSet;
class eGroup;
class eTextField;
class eTriMesh;

class eMotorowki : public eSplineWalk, public ePostUpdateCallback {
  E_DECLARE_CLASS(eMotorowki);

 public:
  // One row per boat; a boat's row is its playerID.
  static constexpr int32_t kRows = 4;
  static constexpr int32_t kLaps = 3;
  // How long the final time stays after the race ends: three seconds.
  static constexpr float kFinalTimeTicks = 90;
  // The shared progress of the race, reset only by "setTrackSpline". A row
  // no boat writes keeps the progress -1.
  struct RaceTable {
    int32_t heroLap = 1;
    float heroParameter = -1;
    float boatParameter[kRows] = {-1, -1, -1, -1};
    float boatLaps[kRows] = {};
  };
  static RaceTable race;
  static void resetRace() { race = RaceTable(); }

  // The text fields, in the order they are made.
  enum Field { WrongWay, Lap, Place, TryAgain, Time, kFields };

  // The properties, "setTrackSpline", "isHeroFront"/"isHeroBehind", the
  // events "ZIBWin"/"ZIBLost", "hideTexts", "startTimeCounter", the item
  // question of the level list; then the walker's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eMotorowki();
  // The HUD leaves the overlay.
  ~eMotorowki() override;

  // Walks; finds "OrthoNode" (fatal without it); the hero's gadget builds
  // the HUD under it. The overlay is not kept: nothing reads it later, and
  // a scene torn down first would leave it dangling.
  void begin(Actor* actor, State* state) override;
  // The hero's gadget takes four of its five fields off the overlay; the
  // time field and the frames stay, hidden.
  void end(Actor* actor, State* state) override;
  // Leaving the state that declares the gadget ends the race.
  void leaveState(State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The walk, the boat's progress into its row and, for the hero's gadget,
  // the clock, the hero's lap, wrong way, place, outcome and texts. Without
  // a hero or before the track is set the boat only walks. Costs one
  // projection onto the track a tick, two for the hero's gadget (each up to
  // 250 curve points and tangents).
  void update(eAnimate& player) override;
  // The walker's restart; the hero's gadget shows its frames, stops and
  // clears the clock, writes the wrong-way text back (hidden) and holds it
  // for 30 ticks.
  void restart() override;
  // While the final time stays: counts it down by the scene's step, then
  // hides the rest of the HUD.
  void postUpdate() override;
  const char* familyName() const override { return "eMotorowki"; }

  float getRaceTime() const { return _raceTime; }
  eTextField* field(Field i) const { return _texts[i].get(); }
  eTriMesh* frame(int32_t i) const { return _frames[i].get(); }
  int32_t wrongWayHold() const { return _wrongWayHold; }
  bool raceOver() const { return _raceOver; }

  // 1 + the rows of the race table ahead of that progress (a row level with
  // it is not ahead).
  static int32_t placeAt(float heroProgress);
  // The rows whose boats have crossed the start more than three times.
  static int32_t finishedBoats();
  // The race clock's text of a time in ticks: minutes, seconds, hundredths.
  static eString clockText(float ticks);
  // A quad of w x h at (x, y) as a four-vertex strip, white, with the
  // texture's corners in strip order.
  static eGeoSet* makeQuad(float w, float h, float x, float y);
  // HUD nodes out of their parent and released.
  template <class T, size_t N>
  static void dropNodes(eRef<T> (&nodes)[N]) {
    for (eRef<T>& node : nodes) {
      if (node) node->detachFromParent();
      node = nullptr;
    }
  }
  // HUD nodes shown or hidden.
  template <class T, size_t N>
  static void showNodes(eRef<T> (&nodes)[N], bool shown) {
    for (eRef<T>& node : nodes) {
      if (!node) continue;
      if (shown)
        node->_flags |= NF_VISIBLE;
      else
        node->_flags &= ~NF_VISIBLE;
    }
  }

  // Script properties.
  float _playerID = 0;
  bool _processHero = false;
  eString _tryAgainText{"wyscig_try_again"};
  eString _wrongWayText{"wyscig_wrong_way"};

 private:
  // The boat's row; a playerID outside the table is fatal.
  int32_t row();
  static float boatProgress(int32_t i) { return race.boatLaps[i] + race.boatParameter[i]; }
  void setTrackSpline(eBezierSplineNode* spline);
  void buildHud(eGroup* ortho);
  // The frames and fields out of the overlay and released.
  void dropHud();
  // The frames and fields shown or hidden together: only while the race's
  // clock runs.
  void showHud(bool shown);
  // "startTimeCounter": the clock runs from nought and the HUD shows, with
  // nothing of an earlier race on it (its lap, its wrong way, a loss's
  // try-again text).
  void startClock();
  // The clock stops; the lap and place boxes and the wrong way go, the
  // clock's box stays kFinalTimeTicks. Once a race.
  void endRace();
  // The final time's count stopped and the scene's call-back left.
  void dropFinalTime();
  eTriMesh* buildFrame(eGroup* ortho, const char* picture, const char* name, float w, float h, float x, float y);
  // The hero's lap and wrong way; the hero's parameter on the track.
  float trackHero(const ePoint3& hero);
  void showLap();
  void setFieldText(Field i, const eWString& text);
  void setFieldAlpha(Field i, float alpha);

  eRef<eBezierSplineNode> _track;
  float _ownParameter = 0.9f;
  float _heroParameter = 0;
  eRef<eTextField> _texts[kFields];
  int32_t _wrongWayHold = 0;
  bool _textsShown = true;
  float _raceTime = 0;
  bool _timeRunning = false;
  bool _raceOver = false;
  float _finalTimeLeft = 0;  // ticks the clock's box still stays
  State* _declaredIn = nullptr;  // compared only, never followed
  eRef<eTriMesh> _frames[3];  // right, left, middle
};

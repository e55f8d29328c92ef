#pragma once
// The score of a shooting bonus game: a framed panel in the upper right of the
// overlay "OrthoNode" with two labelled lines, the best score and the current
// one. The level script raises the score with "incScore" and closes a game with
// "setBestScore"; the best score lives in the game's persistent float floatID
// (0 to 31; outside that, the gadget error at begin), so it outlives the level
// and goes into the save game. The panel hangs under the overlay from begin to
// end; a scene without the overlay keeps the scores and shows nothing. The
// label width eBonusShooting::labelWidth is shared by every instance
// (resetLabelWidth for fixtures). Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Gadget.h"

class eGroup;
class eTextField;
class eTriMesh;

class eBonusShooting : public Gadget {
  E_DECLARE_CLASS(eBonusShooting);

 public:
  enum : int32_t { kBestLabel = 0, kScoreLabel = 1, kBestValue = 2, kScoreValue = 3, kFieldCount = 4 };
  static constexpr int32_t kFieldCapacity = 30;
  static constexpr float kTextSize = 0.4f;
  // The labels are measured at this size, a little below the one they show in.
  static constexpr float kMeasureSize = 0.35f;

  // The label column's width: the wider label of the last begin, shared by
  // every instance. Tests put it back with resetLabelWidth.
  static float labelWidth;
  static void resetLabelWidth() { labelWidth = 0; }

  // The messages, the status and the properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eBonusShooting();
  // The panel leaves the overlay.
  ~eBonusShooting() override;

  // Scores to 0, a new panel (the old one leaves first), the stored best
  // score when above 0; both values shown. A floatID outside 0..31 is the
  // gadget's fatal error.
  void begin(Actor* actor, State* state) override;
  // The panel leaves the overlay.
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // A new game: score 0, not a best score yet; the values shown again.
  void restart() override;

  // A score above the best is the new best; the best is stored either way.
  void setBestScore();
  // The score grows by n, held to the int range; "incScore" and a stored
  // best score are whole numbers held to that range too (NaN is 0).
  void incScore(int32_t n);

  eRef<eTextField> _textFields[kFieldCount];
  eString _scoreName{"race_place"};
  eString _bestScoreName{"race_best_time"};
  int32_t _bestScore = 0;
  int32_t _score = 0;
  int32_t _floatID = 1;
  bool _isBestScore = false;
  eRef<eTriMesh> _frameMesh;

 private:
  void buildPanel(eGroup* overlay);
  void removePanel();
  // ": <value>" into a value field, when the panel exists.
  void showValue(int32_t field, int32_t value);
};

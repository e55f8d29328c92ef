#pragma once
// Tracks of target numbers instead of values (eBlockIndexCtrl: blocks of a
// target number; gaps fade to the next block's target): a morph modifier asks
// which two of its targets to mix, and by what weight, at the playing state's
// time. eMultiBlockIndexCtrl holds one track per animation track of its pivot,
// held by a weak link; without a pivot the current scene's player drives it; a
// track beyond the list is not found.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/lang/WeakLink.h"

class ePivot;

// One interval of a track; 20 bytes in archives.
struct eIndexBlock {
  int32_t target = 0;
  int32_t second = 0;  // stored, never evaluated
  float start = 0;
  float end = 1;
  uint32_t fifth = 0;  // stored, never evaluated
};

// The two targets to mix and the share of the second.
struct eBlockChoice {
  int32_t from = 0;
  int32_t to = 0;
  float weight = 0;
};

// One track: blocks ordered by time. Inside a block its target holds; between
// two blocks the choice fades from the earlier target to the later one.
class eBlockIndexCtrl : public eRefCounter {
  E_DECLARE_CLASS(eBlockIndexCtrl);

 public:
  // False when the track gives no result: no blocks, or a time that lies in
  // no block and no gap (NaN).
  bool evaluate(float t, eBlockChoice& out) const;
  void serialize(eArchive& ar) override;

  TArray<eIndexBlock> _blocks;
};

// One track per animation track of a pivot, evaluated for the pivot's newest
// playing state at its in-track time.
class eMultiBlockIndexCtrl : public eRefCounter {
  E_DECLARE_CLASS(eMultiBlockIndexCtrl);

 public:
  // Not found without a player (no node and no current scene), without a
  // playing state, or when the state's track has no entry (or a null one).
  bool evaluate(eBlockChoice& out) const;
  void serialize(eArchive& ar) override;

  // The pivot whose player drives the tracks; held weakly (a dead pivot
  // leaves none, and the current scene's player drives them then).
  eWeakLink<ePivot> _node;
  TArray<eRef<eBlockIndexCtrl>> _tracks;  // entry i for track i; may be null
};

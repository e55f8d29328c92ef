/*
 * eBlockIndexCtrl turns a time into two target numbers and a mixing weight, using blocks in time
 * order. eMultiBlockIndexCtrl picks the per-track entry by the newest playing state's track index
 * and evaluates it at that state's in-track time. Blocks are archived as five fields each, after a
 * checked count.
 */
#include "anim/BlockIndexCtrl.h"

#include "anim/AnimState.h"
#include "core/io/Archive.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eBlockIndexCtrl, "eBlockIndexCtrl", 0x00007007, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eMultiBlockIndexCtrl, "eMultiBlockIndexCtrl", 0xFFFFFFFF, &eRefCounter::typeInfo, zeroFilled,
               noHandler)

bool eBlockIndexCtrl::evaluate(float t, eBlockChoice& out) const {
  if (_blocks.count == 0) return false;
  const eIndexBlock& first = _blocks[0];
  const eIndexBlock& last = _blocks[_blocks.count - 1];
  // Before the first block the choice is target 0, not the first block's target.
  if (t < first.start) {
    out = {0, 0, 0};
    return true;
  }
  // From the last block's start on, its target holds, even past its end.
  if (t >= last.start) {
    out = {last.target, last.target, 0};
    return true;
  }
  // A block's end already belongs to the gap after it, its start to the block.
  for (int32_t i = 1; i < _blocks.count; ++i) {
    const eIndexBlock& p = _blocks[i - 1];
    const eIndexBlock& c = _blocks[i];
    if (t < p.end) {
      out = {p.target, p.target, 0};
      return true;
    }
    if (t < c.start) {
      // For example, a block ending at 2 and the next starting at 4 give weight 0.5 at time 3.
      out = {p.target, c.target, (t - p.end) / (c.start - p.end)};
      return true;
    }
  }
  // Reached only by a NaN time, which fails every comparison.
  return false;
}

void eBlockIndexCtrl::serialize(eArchive& ar) {
  int32_t n = _blocks.count;
  ar.serialize(n);
  if (ar.isLoading()) {
    // The count is checked against the 20 archive bytes per block before any space is reserved.
    ar.checkCount(n, 20);
    _blocks.clear();
    _blocks.setCapacity(n);
  }
  for (int32_t i = 0; i < n; ++i) {
    // Loading builds each block in a fresh slot; saving writes the existing ones.
    eIndexBlock& b = ar.isLoading() ? *new (_blocks.addSlot()) eIndexBlock() : _blocks[i];
    ar.serialize(b.target);
    ar.serialize(b.second);
    ar.serialize(b.start);
    ar.serialize(b.end);
    ar.serialize(b.fifth);
  }
}

bool eMultiBlockIndexCtrl::evaluate(eBlockChoice& out) const {
  const eAnimate* player = _node.get();
  // An empty weak link falls back to the current scene's player.
  if (!player) player = eScene::getCurrent();
  const eAnimState* state = player ? player->newestState() : nullptr;
  if (!state || state->aID < 0 || state->aID >= _tracks.count) return false;
  const eBlockIndexCtrl* track = _tracks[state->aID];
  return track && track->evaluate(state->citt, out);
}

void eMultiBlockIndexCtrl::serialize(eArchive& ar) {
  ar.serializeRefArray(_tracks);
  // The link is copied to a plain pointer for the archive and written back only when loading.
  ePivot* node = _node;
  ar.serializePointer(node);
  if (ar.isLoading()) _node = node;
}

#pragma once
// The collision manager of one scene (eCollisionMgr): the box table with its
// index allocation (unique indices), the three axis lists and the pending box
// requests (AxisListEntryRequest; processRequests); setBulletOwner,
// createBulletBox, the empty dump.
#include <iosfwd>
#include <utility>
#include <vector>

#include "collision/AxisList.h"
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"

class eALBox;
class eNode;

// A gadget's request for an ENTRY box for its node (and BULLET boxes for
// extra nodes), turned into boxes after a level is loaded.
class AxisListEntryRequest : public eRefCounter {
  E_DECLARE_CLASS(AxisListEntryRequest);

 public:
  eObject* _gadget = nullptr;  // the requesting gadget
  eNode* _node = nullptr;
  float _bounds[6] = {0, 0, 0, 0, 0, 0};  // min x, y, z, max x, y, z
  TArray<eNode*> _extraNodes;
};

class eCollisionMgr : public eObject {
  E_DECLARE_CLASS(eCollisionMgr);

 public:
  // End points keep box indices in 16 bits.
  static constexpr int32_t kMaxBoxes = 32768;

  // Gadgets ask for boxes: "create_axis_list_entry" and "create_albox_bullet".
  static int32_t dispatcher(eObject* object, eMsg* message);

  eCollisionMgr();
  eCollisionMgr(const eCollisionMgr&) = delete;
  eCollisionMgr& operator=(const eCollisionMgr&) = delete;
  ~eCollisionMgr() override;

  // The index allocator and its high-water mark; the box table is rebuilt
  // from the boxes' own records.
  void serialize(eArchive& ar) override;
  // Rebuilds the axis lists from the stored end-point links of every box after
  // the load of the archive `file` (named by its fatal messages).
  void relinkAxisLists(const char* file);
  // Gives the box an index and its slot in the table.
  int32_t allocateIndex(eALBox* box);
  void freeIndex(int32_t index);
  // Enters the table's box of that index (null: none) in the row table;
  // whatever gives a table slot a box or a box of the table new pair-record
  // storage calls it.
  void syncRow(int32_t index);
  // Registers the boxes (not BULLET, intervals whole, scene already set) as
  // inserting them one after another would (BoxBatch.cpp).
  void insertBoxes(const TArray<eALBox*>& boxes);
  // The pairs of registered boxes in full overlap of which one at least is
  // marked (marked[index] >= 0), as (lower, higher index) in index order:
  // those overlapping in order on every axis, found by one sweep of x, and
  // those whose records store overlap bits, which need not follow the order.
  std::vector<std::pair<int32_t, int32_t>> fullOverlaps(const std::vector<int32_t>& marked) const;
  // Back to the starting state: the free stack {0}, high-water mark 0.
  void resetIndexAllocator();
  // The box whose relations BULLET boxes take over when they enter the scene;
  // throwing gadgets set it around attaching a thrown object.
  void setBulletOwner(eALBox* box) { _bulletOwner = box; }
  // After the level's gadgets have begun: BULLET boxes for the extra nodes of
  // every request, then an ENTRY box for each request's node.
  void processRequests();
  // A BULLET box (index only) on the node unless it has one.
  static void createBulletBox(eNode* node, const float bounds[6]);
  // Level loading reports the manager before and after the gadgets begin;
  // there is nothing to report.
  void dump(std::ostream&, bool, const char*) {}

  TArray<int32_t> _freeIndices;
  int32_t _highWater = 0;
  TArray<eALBox*> _boxes;  // entry i is the box with index i, or null
  // Entry i: where the table's box of index i keeps its pair records, for
  // the axis lists' passes.
  TArray<ePairRow> _rows;
  AxisList _axes[3];
  TArray<eRef<AxisListEntryRequest>> _requests;
  eALBox* _bulletOwner = nullptr;
  uint32_t _entries = 0;  // index allocations so far (eALBox::_entry)
  // Grows whenever a box takes or frees an index or a pair begins or ends
  // full overlap, in any scene: a batch that runs handlers sees through it
  // whether they changed what the batch found.
  static uint32_t changes;

 private:
  // Empties the table and the lists; the boxes it held become unregistered
  // and hold no index.
  void dropBoxes();
};

#pragma once
// A node's axis-aligned collision box in world coordinates (eALBox). Registered
// boxes keep their intervals in the current scene's axis lists and a 4-bit
// record for every pair with a box of lower index; boxes that are not STATIC
// list the nodes they fully overlap.
//
// Besides registration, index, pair records (writePairBits by the index rule)
// and overlap lists: the touch messages and the 'L' log line,
// dumpPairs/describeOverlapBits, the archive form; setBounds holds the box
// while handlers run. ALBoxBullet.cpp: BULLET boxes enter around the manager's
// bullet owner (addBullet, copyOwnerPairs: every pair record of the owner,
// whatever the order of the indices) and leave keeping their index
// (endBulletOverlaps); _indexOwner is the manager whose table holds the index
// (a box entering another scene's lists leaves that slot first). Leaving the
// scene, a box asks the lists and row table (AxisList::pairBits) which pairs
// are in full overlap; a handler that takes it out meanwhile ends its scan.
// ALBoxDraw.cpp: the wire box under debug key 'J'.
//
// collision/BoxBatch.cpp: eALBox::addAllToManager and
// eCollisionMgr::insertBoxes, the registration of a subtree's boxes
// (attachToScene collects them): per axis one sort of the new end points merged
// into the array (an inserted point rests after equal values, later boxes after
// earlier ones; the new pairs' stored bits stay 0), one sweep of x meeting the
// pair with every box passed an odd number of times at each min to find the
// pairs that overlap on x and y, then their z passes replayed through
// toggleOverlap in insertion order. The result is exactly that of addToManager
// box by box (lists, indices, pair records, overlap lists and their order);
// BULLET boxes and intervals that are inside out or not numbers still enter one
// at a time in their turn. Passes that boxes taken out by handlers meanwhile
// would make are dropped. eALBox::removeAllFromManager and
// eCollisionMgr::removeBoxes, the subtree's boxes leaving (detachFromScene
// collects them): the pairs in full overlap with a leaving box (fullOverlaps:
// one sweep of x, AxisList::sweepPairs, checked on y and z by order, plus the
// rows that store bits) are ended at the turn of the first of the pair to
// leave, in index order, as each box's scan of the table would; once a handler
// changes what may be in full overlap (eCollisionMgr::changes), the rest leaves
// box by box. Loading combines the records with the order by one walk of each
// list holding the boxes whose mins and maxes are passed as bit sets, each row
// flipped by a set at each of its box's end points, eight partners per table
// step; the overlap lists of old archives are rebuilt from fullOverlaps.
//
// eALBox::listsOnRebuild — the overlap-list rule of
// eScene::rebuildOverlapLists. Filled by: eALZoneSensor overrides it (actors of
// its collider script).
#include <vector>

#include "collision/AxisList.h"
#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/math/Box3.h"

class eNode;
class eScene;
class eDrawContext;
class eCollisionMgr;

class eALBox : public eRefCounter {
  E_DECLARE_CLASS(eALBox);

 public:
  enum Kind : uint8_t { STATIC = 0, INTERACTIVE = 1, BULLET = 2, ENTRY = 3 };
  enum PairBits : uint8_t { TOUCHING = 1, OVERLAP_X = 4, OVERLAP_Y = 16, OVERLAP_Z = 64, OVERLAP_ALL = 0x54 };

  static int32_t IC;  // live boxes
  // Observers and actors, and the ground test, NPC map and rain classes by id.
  static bool isInteractiveNode(const eNode* node);
  // The pair record of two boxes, kept by the one with the higher index.
  static uint8_t getPairBits(const eALBox* a, const eALBox* b);
  static bool isTouching(const eALBox* a, const eALBox* b) { return (getPairBits(a, b) & TOUCHING) != 0; }
  // Writes the record of two boxes into the one with the higher index.
  static void writePairBits(eALBox* a, eALBox* b, uint8_t bits);
  // The names of the overlap bits set in a pair record, each followed by a blank.
  static eString describeOverlapBits(uint8_t bits);

  eALBox() { ++IC; }
  eALBox(eNode* node, const eBox3& bounds);
  eALBox(const eALBox& source, eCloner& cloner);
  ~eALBox() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  virtual void setBox(const ePoint3& min, const ePoint3& max);
  // Bounds that are not all finite are refused (init too): the box keeps
  // its last ones, with one warning naming the node.
  virtual void setBounds(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
  // Moves the box to a world position keeping its size.
  virtual void setCentre(const ePoint3& centre);
  virtual void beginOverlap(eALBox* other);
  virtual void endOverlap(eALBox* other);
  virtual ePoint3 getMin() const;
  virtual ePoint3 getMax() const;
  virtual eBox3* getBox(eBox3* result) const;
  // Whether the scene's rebuild of overlap lists (old archives) lists other's node here.
  virtual bool listsOnRebuild(const eALBox* other) const { return other->_kind == INTERACTIVE; }

  // Makes this the node's box and registers it with the current scene; a
  // BULLET box only gets its index, it enters with its node (see addBullet).
  void init(eNode* node, float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
  void addToManager();
  // addToManager of every box in turn, with the current scene's lists built
  // by one sort and sweep for each run of boxes that are not BULLET.
  static void addAllToManager(const TArray<eALBox*>& boxes);
  void removeFromManager();
  // removeFromManager of every box in turn, the overlaps that end found by
  // one sweep (eALBoxExit).
  static void removeAllFromManager(const TArray<eALBox*>& boxes);
  bool isRegistered() const { return _scene != nullptr; }
  // Flips the pair's overlap bit of the axis (called on the box of higher index).
  void toggleOverlap(eALBox* lower, int32_t axis);
  // The handlers of the pair's record going from old to now (called on the
  // box of higher index): overlap begins or ends when either is full.
  void overlapFlipped(eALBox* lower, uint8_t old, uint8_t now);
  // Reports the touching state with the node's box (or its nearest owner's);
  // a change sends "touch" or "untouch" both ways.
  void setTouching(eNode* node, bool state);
  // A wire box in the colour of its kind; registered boxes only.
  void drawDebug(eDrawContext& ctx);
  // Whether this box lists other's node.
  bool keepsOverlapWith(const eALBox* other) const { return _kind != STATIC && _kind >= other->_kind; }
  // Writes the record with the partner of lower index into this box.
  void setPairBits(int32_t partner, uint8_t bits);
  // The records with every box of lower index as getPairBits reads them
  // (as archives hold them).
  TArray<uint8_t> pairRecords() const;
  // One line on the second text stream: the pair records with every BULLET
  // and ENTRY box of lower index.
  void dumpPairs() const;

  eScene* _scene = nullptr;  // the scene whose manager holds the box; null: unregistered
  eNode* _node = nullptr;    // not counted: the node holds the box
  eAABBInterval _intervals[3];
  // Records with every box of lower index. An overlap bit of an axis whose
  // list holds both boxes is stored combined with the order of their end
  // points there (0 while it follows the list); getPairBits and setPairBits
  // read and write the records' value. The manager's row table points at
  // this storage while the box holds a table slot: whatever gives it new
  // storage then calls eCollisionMgr::syncRow.
  TArray<uint8_t> _pairBits;
  int32_t _index = -1;
  // The manager whose table holds the index: a BULLET box keeps its index
  // while out of the scene, and may die while another scene is current.
  eCollisionMgr* _indexOwner = nullptr;
  TArray<eNode*> _overlaps;
  uint32_t _requests = 0;  // moves asked of the registered box, counted to see handlers' moves
  // Which index allocation the box holds: handlers may take it out and in
  // again while a walk still knows it by index.
  uint32_t _entry = 0;
  uint8_t _kind = STATIC;
  bool _refusedBounds = false;  // the warning on bounds that are not finite was given

 private:
  friend class eCollisionMgr;
  friend class eALBoxExit;
  // Ends the full overlaps with the table's boxes from that index on, then
  // frees the index; stops where a handler took this box out.
  void endAllOverlaps(int32_t from = 0);
  // After its overlaps ended: out of the lists, no records, overlaps or scene.
  void leaveLists();
  // Empties the slot of _indexOwner's table that holds this box, if one does.
  void leaveSlot();
  // Whether the bounds are all finite; warns once when they are not.
  bool acceptsBounds(const float lo[3], const float hi[3]);
  // A BULLET box enters the scene in its owner's place, taking over the
  // owner's pair records and overlaps (ALBoxBullet.cpp).
  void addBullet(eScene* scene);
  void copyOwnerPairs(eALBox* owner);
  void endBulletOverlaps();
  TArray<eALBox*>& table() const;
  // The overlap bits of the axes whose list holds both boxes where their end
  // points lie in overlapping order.
  static uint8_t orderBits(const eALBox* a, const eALBox* b);
  // The box of the index-owner's table with that index below this box's, or null.
  const eALBox* partnerOf(int32_t index) const;
};

// Boxes leaving the scene one after another, as a subtree's or a dying
// scene's children's do: the pairs in full overlap whose ends each box's scan
// of the box table would find are found for all of them by one sweep
// (BoxBatch.cpp). The boxes must come in the order given; a box that does
// not, that is not registered with the first one's scene in its own slot or
// is BULLET, or a change of the table or of any pair's full overlap between
// or during the turns, sends the rest through removeFromManager.
class eALBoxExit {
 public:
  explicit eALBoxExit(const TArray<eALBox*>& order);
  eALBoxExit(const eALBoxExit&) = delete;
  eALBoxExit& operator=(const eALBoxExit&) = delete;
  // removeFromManager of the boxes in turn, by the plan while it holds.
  void leave(const TArray<eALBox*>& boxes);

 private:
  void leave(eALBox* box);
  struct Ending {
    int32_t turn, partner;  // place of the leaving box in the plan, index of the other
  };
  eCollisionMgr* _mgr = nullptr;
  std::vector<eALBox*> _order;  // not held: a box that dies registered changes the table
  std::vector<uint32_t> _entries;
  std::vector<Ending> _endings;  // by turn, then partner
  size_t _next = 0, _e = 0;
  uint32_t _changes = 0;
  bool _planned = false;
};

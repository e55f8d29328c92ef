#pragma once
// Visibility switching of raw levels (createVS and eZib2VS). Nodes named
// "VS-..." are switchable parts; box trigger zones named "SW:", "ZS:" or "MF:"
// followed by a list of parts get enter and leave actions that send "enable"
// and "disable" to them; "SW:" switches are split into two slabs, "ZS:" zones
// are start zones. List syntax: items separated by ";" (white space after a ";"
// skipped), each "*" (every part), a name N (the part "VS-N") or "-N"
// (inverted). Actors and non-geometry proxies are wrapped in "#vs_dummy_group
// of ...".
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/math/Box3.h"
#include "scene/TraverseAction.h"

class eNode;

class eZib2VS : public eTraverseAction {
 public:
  eZib2VS() = default;
  eZib2VS(const eZib2VS&) = delete;
  eZib2VS& operator=(const eZib2VS&) = delete;
  virtual ~eZib2VS() = default;

  int32_t action(eNode* node) override;
  virtual void finish();
  virtual void processSwitch(eNode* sw);
  virtual void processStartZone(eNode* zone);
  virtual void processMFZone(eNode* zone);
  // A null zone gets nothing.
  virtual void addSwitchActions(eNode* first, eNode* second, eNode* target, bool inverse);
  virtual void parseSwitchList(eNode* first, eNode* second, eNode* listOwner);

  // The zone a node named with the prefix stands for: a box zone itself, or
  // the only child of a group, which then lends the zone its name.
  static eNode* matchZone(eNode* node, const char* prefix);
  // Actors and proxies other than geometry proxies get a wrapper group that
  // the actions address.
  static bool needsWrapper(const eNode* part);
  static void wrapNode(eNode* part);
  // The two slabs of a switch: first below the Y centre, second above, each
  // at least 100 high, with a gap of 10 between them.
  static void splitSwitchBox(const eBox3& box, eBox3& first, eBox3& second);
  int32_t findVZone(const eString& item, eNode* listOwner) const;

  TArray<eRef<eNode>> _vsNodes;
  TArray<eRef<eNode>> _startZones;
  TArray<eRef<eNode>> _switches;
  TArray<eRef<eNode>> _mfZones;
};

void createVS(eNode* scene);

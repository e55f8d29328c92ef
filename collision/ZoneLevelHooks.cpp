// What level preparation, the proxy walk and the scene dump ask of trigger
// zones and touch sensors.
#include "collision/TouchSensor.h"
#include "collision/Zone.h"
#include "scene/LevelHooks.h"
#include "scene/ZoneHooks.h"

namespace {

// The other box hooks cast without checking, so callers must pass only nodes for which this
// returns true.
bool isBoxZoneNode(const eNode* node) { return node->isKindOf(&eBoxZone::typeInfo); }

eBox3 getBox(eNode* zone) { return static_cast<eBoxZone*>(zone)->_box; }

void setBox(eNode* zone, const eBox3& box) { static_cast<eBoxZone*>(zone)->_box = box; }

// When like is no zone, the partner keeps the sensor's default collider name. When like is a zone
// whose box is no sensor, the partner gets the empty name that colliderName returns.
eNode* newPartnerZone(eNode* like, const eBox3& box) {
  eBoxZone* partner = new eBoxZone(box);
  const eZone* model = eKindCast<eZone>(like);
  if (eALZoneSensor* sensor = eKindCast<eALZoneSensor>(partner->getALBox()); sensor && model)
    sensor->_colliderName = model->colliderName();
  return partner;
}

void addEnterAction(eNode* zone, const eAction& action) { static_cast<eZone*>(zone)->addEnterAction(action); }

void addLeaveAction(eNode* zone, const eAction& action) { static_cast<eZone*>(zone)->addLeaveAction(action); }

// Appends without clearing. Zones give two tables, "enter" then "leave", and touch sensors give
// each of their kTableCount tables. Any other node adds nothing.
void collectNamedActionTables(eNode* node, TArray<eNamedActionTable>& tables) {
  if (eZone* zone = eKindCast<eZone>(node)) {
    tables.append({"enter", &zone->_enterActions});
    tables.append({"leave", &zone->_leaveActions});
  } else if (eTouchSensor* sensor = eKindCast<eTouchSensor>(node)) {
    for (int32_t i = 0; i < eTouchSensor::kTableCount; ++i)
      tables.append({eTouchSensor::kTableNames[i], &sensor->_tables[i]});
  }
}

// Built on the named list, so both hooks report the same tables in the same order.
void collectActionTables(eNode* node, TArray<eActionTable*>& tables) {
  TArray<eNamedActionTable> named;
  collectNamedActionTables(node, named);
  for (const eNamedActionTable& table : named) tables.append(table.table);
}

// className is written only when the node is a zone, and the return value says which case held.
bool zoneActorClass(eNode* node, eString& className) {
  const eZone* zone = eKindCast<eZone>(node);
  if (zone) className = zone->colliderName();
  return zone != nullptr;
}

}  // namespace

// Plain assignments: calling this again, or another installer later, overwrites these slots.
void installZoneHooks() {
  theZoneHooks.isBoxZone = isBoxZoneNode;
  theZoneHooks.getBox = getBox;
  theZoneHooks.setBox = setBox;
  theZoneHooks.newPartnerZone = newPartnerZone;
  theZoneHooks.addEnterAction = addEnterAction;
  theZoneHooks.addLeaveAction = addLeaveAction;
  theLevelHooks.collectActionTables = collectActionTables;
  theLevelHooks.collectNamedActionTables = collectNamedActionTables;
  theLevelHooks.zoneActorClass = zoneActorClass;
}

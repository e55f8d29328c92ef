/*
 * Forwards each query to the matching hook in theNpcMapHooks when the map is not null and the hook
 * is set; otherwise it answers false, null or the default point.
 */
#include "scene/NpcMapHooks.h"

eNpcMapHooks theNpcMapHooks;

bool npcMapWorldToCell(eNode* map, const ePoint3& p, int32_t& column, int32_t& row) {
  return map && theNpcMapHooks.worldToCell && theNpcMapHooks.worldToCell(map, p, column, row);
}

const eMapCell* npcMapCell(eNode* map, int32_t column, int32_t row) {
  return map && theNpcMapHooks.getCell ? theNpcMapHooks.getCell(map, column, row) : nullptr;
}

ePoint3 npcMapCellToWorld(eNode* map, int32_t column, int32_t row) {
  return map && theNpcMapHooks.cellToWorld ? theNpcMapHooks.cellToWorld(map, column, row) : ePoint3();
}

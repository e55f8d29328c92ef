#pragma once
// What gadgets of earlier libraries read of an NPC grid map without knowing its
// class or including game/npc (theNpcMapHooks): the cell under a world point, a
// cell's bytes (eMapCell, 4 bytes as stored: cost, class, mark, height) and a
// cell's centre (npcMapCellToWorld gives the origin for a node that is no map).
// NPC navigation installs the hooks when it registers eNPCMap; until then there
// is no map: the calls below answer false and null.
#include <cstdint>

#include "core/math/Point.h"

class eNode;

// One grid cell, 4 bytes, stored raw in map records.
struct eMapCell {
  static constexpr int32_t kWall = 15;
  static constexpr int16_t kNoGround = -512;

  uint8_t bits = 0;  // 0-3 walking cost, 4-6 class, 7 mark
  uint8_t spare = 0;
  int16_t height = 0;  // (ground z - z of the map box centre) / 2; kNoGround: none

  int32_t cost() const { return bits & 15; }
  int32_t cellClass() const { return (bits >> 4) & 7; }
  bool isMarked() const { return (bits & 0x80) != 0; }
  // A marked cell counts as a wall whatever it stores.
  int32_t effectiveCost() const { return isMarked() ? kWall : cost(); }
  bool isPassable() const { return effectiveCost() < kWall; }
  void setCost(int32_t c) { bits = uint8_t((bits & ~15) | (c & 15)); }
  void setClass(int32_t k) { bits = uint8_t((bits & ~0x70) | ((k & 7) << 4)); }
  void setMark(bool on) { bits = uint8_t(on ? bits | 0x80 : bits & ~0x80); }
  // The stored height of a ground z over the box centre's: half the
  // difference truncated toward zero, held to the 16 bits it has (0 for no
  // number).
  static int16_t heightOf(float groundZ, float centreZ) {
    const float h = (groundZ - centreZ) / 2;
    if (h != h) return 0;
    return h >= 32767 ? int16_t(32767) : h <= -32768 ? int16_t(-32768) : int16_t(h);
  }
};
static_assert(sizeof(eMapCell) == 4, "map records hold the cells raw");

struct eNpcMapHooks {
  // False when p lies off the map in x and y.
  bool (*worldToCell)(eNode* map, const ePoint3& p, int32_t& column, int32_t& row) = nullptr;
  // Null outside the grid.
  const eMapCell* (*getCell)(eNode* map, int32_t column, int32_t row) = nullptr;
  // The cell's centre at its ground height.
  ePoint3 (*cellToWorld)(eNode* map, int32_t column, int32_t row) = nullptr;
};
extern eNpcMapHooks theNpcMapHooks;

// The hooks for a node that may be no map at all (null, or before NPC
// navigation registers): false, null and the origin then.
bool npcMapWorldToCell(eNode* map, const ePoint3& p, int32_t& column, int32_t& row);
const eMapCell* npcMapCell(eNode* map, int32_t column, int32_t row);
ePoint3 npcMapCellToWorld(eNode* map, int32_t column, int32_t row);

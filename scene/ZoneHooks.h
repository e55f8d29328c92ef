#pragma once
// What the preparation of raw levels needs of box trigger zones, which belong
// to the collision subsystem. It installs these when it registers; while
// they are null no node is a box zone.
class eAction;
class eNode;
struct eBox3;

struct eZoneHooks {
  bool (*isBoxZone)(const eNode* node) = nullptr;
  // The zone's own box, in its parent's space.
  eBox3 (*getBox)(eNode* zone) = nullptr;
  void (*setBox)(eNode* zone, const eBox3& box) = nullptr;
  // A new box zone with that box whose sensor is out of the collision
  // manager (attaching the zone registers it) and carries the collider name
  // of like's sensor.
  eNode* (*newPartnerZone)(eNode* like, const eBox3& box) = nullptr;
  // Append a copy of the action to the zone's enter or leave table.
  void (*addEnterAction)(eNode* zone, const eAction& action) = nullptr;
  void (*addLeaveAction)(eNode* zone, const eAction& action) = nullptr;
};

extern eZoneHooks theZoneHooks;

inline bool isBoxZone(const eNode* node) { return theZoneHooks.isBoxZone && theZoneHooks.isBoxZone(node); }

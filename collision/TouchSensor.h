#pragma once
// A group that turns the contact messages coming up from its subtree into fired
// action tables (eTouchSensor): one table per message name, four of them
// ("touch", "untouch", "tovik_stepped_onto", "tovik_stepped_out"); a stored
// table count outside 0 to 4 is fatal.
#include <cstdint>

#include "jix/Action.h"
#include "scene/Group.h"

class eTouchSensor : public eGroup {
  E_DECLARE_CLASS(eTouchSensor);

 public:
  static constexpr int32_t kTableCount = 4;
  // "touch", "untouch", "tovik_stepped_onto", "tovik_stepped_out".
  static const char* const kTableNames[kTableCount];

  // While enabled, one of the four names fires its table (the sensor as
  // sender, the message's sender as subject); everything else is the group's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eTouchSensor() = default;
  eTouchSensor(const eTouchSensor& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  // The group's reset, then the once-actions of every table enabled again.
  void reset(eAnimate* ctx) override;

  uint8_t _enabled = 1;  // never stored
  eActionTable _tables[kTableCount];
};

/*
 * Clones, dispatches, resets and stores a touch sensor. The dispatcher matches a message against
 * the four table names and, while enabled, fires the matching table. Every other message, and
 * every enum message, goes on to the group. Loading reads a stored table count.
 */
#include "collision/TouchSensor.h"

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"

E_DEFINE_CLASS(eTouchSensor, "eTouchSensor", 0x0000FF01, &eGroup::typeInfo, plain, eTouchSensor::dispatcher)

const char* const eTouchSensor::kTableNames[kTableCount] = {"touch", "untouch", "tovik_stepped_onto",
                                                             "tovik_stepped_out"};

eTouchSensor::eTouchSensor(const eTouchSensor& source, eCloner& cloner)
    : eGroup(source, cloner),
      _enabled(source._enabled),
      _tables{{source._tables[0], cloner},
              {source._tables[1], cloner},
              {source._tables[2], cloner},
              {source._tables[3], cloner}} {}

eObject* eTouchSensor::clone(eCloner& cloner) { return new eTouchSensor(*this, cloner); }

int32_t eTouchSensor::dispatcher(eObject* object, eMsg* m) {
  // Enum messages never reach the tables, even while enabled; they go straight to the group's
  // dispatcher.
  eTouchSensor* sensor = eKindCast<eEnumMsg>(m) ? nullptr : static_cast<eTouchSensor*>(object);
  if (sensor && sensor->_enabled) {
    for (int32_t i = 0; i < kTableCount; ++i) {
      if (!m->is(kTableNames[i])) continue;
      // Actions run at once may drop the sensor from the tree.
      const eRef<eTouchSensor> hold = sensor->refCount() > 0 ? sensor : nullptr;
      sensor->_tables[i].fire(sensor, m->_sender);
      // A fired table consumes the message, which then never reaches the group's dispatcher.
      return 1;
    }
  }
  return eGroup::dispatcher(object, m);
}

void eTouchSensor::reset(eAnimate* ctx) {
  eGroup::reset(ctx);
  for (eActionTable& table : _tables) table.reset();
}

void eTouchSensor::serialize(eArchive& ar) {
  eGroup::serialize(ar);
  // Saving always writes 4. A load that stores 2 reads tables 0 and 1 and empties tables 2 and 3,
  // so no earlier actions linger there.
  int32_t count = kTableCount;
  ar.serialize(count);
  if (ar.isLoading() && (count < 0 || count > kTableCount))
    E_ARCHIVE_FATAL("%s: touch sensor \"%s\" stores %i action tables.", ar.displayName(), _name.c_str(), count);
  for (int32_t i = 0; i < count; ++i) _tables[i].serialize(ar);
  if (ar.isLoading())
    for (int32_t i = count; i < kTableCount; ++i) _tables[i]._actions.clear();
}

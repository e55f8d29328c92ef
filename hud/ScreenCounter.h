#pragma once
// The hit counter of shooting and collecting challenges (eScreenCounter):
// counts "inc"s on the overlay, with the record line beneath
// ("strzelnica_rekord" translated, ": %d"; it keeps the field's own size). The
// record lives in one of the game's persistent values, theGame's persistent
// float floatID, read at begin and written back at the level's end, so it
// outlives the level and goes into the save game; the access is range-checked:
// another slot warns and keeps nothing.
#include <cstdint>

#include "core/lang/String.h"
#include "hud/TextWriterFields2.h"

class eScreenCounter : public eTextWriterFields2 {
  E_DECLARE_CLASS(eScreenCounter);

 public:
  // Its messages, status and property, then the lines' properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eScreenCounter() = default;

  // Reads the record: a stored value above 0 is one.
  void begin(Actor* actor, State* state) override;
  // Stores the record when there is one.
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The lines while visible. "setInvisible" takes them out of the drawing
  // with the icon; they keep what they showed last.
  void update(eAnimate& player) override;
  void restart() override;

  // A count above the record (or the first count checked) is the new record.
  void checkRecord();
  // The translated "strzelnica_rekord" and ": <record>".
  void updateRecordText();

  int32_t _count = 0;
  int32_t _record = 0;
  int32_t _floatID = 1;  // the persistent value (0 to 31) holding the record
  bool _recordBroken = false;
  bool _hasRecord = false;
  bool _visible = false;
  eWString _recordText;
};

/*
 * Counts "inc" messages on the overlay and keeps a record in a persistent float. begin reads the
 * record, end writes it back, and update redraws the count line and, once a record exists, the
 * record line on every tick while visible. "startCounting" zeroes the count, and "checkRecord" has
 * to be sent for a count to become the record, because "inc" alone never touches it.
 */
#include "hud/ScreenCounter.h"

#include "app/GameServices.h"
#include "core/Lang.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Hooks.h"
#include "core/math/Helpers.h"
#include "hud/TextField.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eScreenCounter, "eScreenCounter", 0x3b258df2, &eTextWriterFields2::typeInfo, plain,
               eScreenCounter::dispatcher)

int32_t eScreenCounter::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("inc", nullptr);
    e->enumMessage("checkRecord", nullptr);
    e->enumMessage("startCounting", nullptr);
    e->enumMessage("setVisible", nullptr);
    e->enumMessage("setInvisible", nullptr);
    e->enumStatus("recordBroken", nullptr);
    e->enumIntField("floatID", eField<&eScreenCounter::_floatID>(), 1);
    return eTextWriterFields2::dispatcher(object, message);
  }
  eScreenCounter* counter = static_cast<eScreenCounter*>(object);
  // A null object has no counter fields, so it goes to the base dispatcher like an unknown
  // message.
  if (!counter) return eTextWriterFields2::dispatcher(object, message);
  if (message->is("inc")) {
    ++counter->_count;
  } else if (message->is("checkRecord")) {
    counter->checkRecord();
  } else if (message->is("startCounting")) {
    counter->_recordBroken = false;
    counter->_count = 0;
  } else if (message->is("setVisible") || message->is("setInvisible")) {
    // One branch serves both messages: only "setVisible" leaves the counter visible.
    counter->_visible = message->is("setVisible");
    if (eTransform* icon = counter->_iconNode) {
      if (counter->_visible)
        icon->_flags |= NF_VISIBLE;
      else
        icon->_flags &= ~NF_VISIBLE;
    }
    // Hidden, the numbers go with the icon: a lone count must not stay on screen.
    if (!counter->_visible) counter->hideLines();
  } else {
    return eTextWriterFields2::dispatcher(object, message);
  }
  return 1;
}

void eScreenCounter::begin(Actor* actor, State* state) {
  eTextWriterFields2::begin(actor, state);
  _recordBroken = _hasRecord = false;
  _count = _record = 0;
  const float stored = E_REQUIRED_HOOK(theGameFlowHooks.getPersistentFloat)(_floatID);
  // A stored 0 or a negative value means no record, so a record of 0 is never restored.
  if (stored > 0) {
    // A persistent value is any finite float ("-setpf", a save): held to an int.
    _record = truncateToInt(stored);
    _hasRecord = true;
    updateRecordText();
  }
}

void eScreenCounter::end(Actor* actor, State* state) {
  // Without a record the persistent slot is not written at all, and whatever it held stays.
  if (_hasRecord) E_REQUIRED_HOOK(theGameFlowHooks.setPersistentFloat)(_floatID, float(_record));
  eTextWriterFields2::end(actor, state);
}

bool eScreenCounter::status(const eString& name, eObject* argument) {
  if (name.equalsText("recordBroken")) return _recordBroken;
  return eTextWriterFields2::status(name, argument);
}

void eScreenCounter::update(eAnimate&) {
  // Nothing is drawn while hidden or before the first line exists.
  if (!_visible || !_fieldLines[0]) return;
  writeLine(0, _topMargin, _textSize, eWString(eString::format("%d", _count)));
  showLine(0);
  if (_hasRecord) {
    // The record line keeps the size it has: only its place follows the layout.
    eTextField* line = _fieldLines[1];
    line->setPosition(_leftMargin, _topMargin + _lineSpacing);
    line->setWideText(_recordText);
    showLine(1);
  }
}

// The record and _hasRecord survive a restart; only the current run is forgotten.
void eScreenCounter::restart() {
  _count = 0;
  _recordBroken = false;
}

void eScreenCounter::checkRecord() {
  // The first check with no record takes the count even at 0. With record 12, a count of 12
  // returns and a count of 13 becomes the record and sets "recordBroken".
  if (_hasRecord && _count <= _record) return;
  _record = _count;
  _hasRecord = _recordBroken = true;
  updateRecordText();
}

void eScreenCounter::updateRecordText() {
  _recordText = theLang.convert(eString("strzelnica_rekord")) + eWString(eString::format(": %d", _record));
}

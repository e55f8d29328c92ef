/*
 * Implements stored message sends. schedule queues an action by its own address in the current
 * scene's event system, which later calls execute to send the message from the sender to the
 * target. A table holds its actions by value, fires them in order, re-enables them on reset, and
 * cancels their queued runs as it dies. Cloning maps the target and argument through the cloner.
 */
#include "jix/Action.h"

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/TypedMsg.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eActionTable, "eActionTable", 0x0000FC00, &eRefCounter::typeInfo, zeroFilled, noHandler)

eAction::eAction(eRefCounter* target, const eString& message, eRefCounter* argument, float delay, bool once)
    : _target(target), _message(message), _argument(argument), _delay(delay), _once(once) {}

eAction::eAction(const eAction& source, eCloner& cloner)
    : _target(static_cast<eRefCounter*>(cloner.clone(source._target))),
      _message(source._message),
      _argument(static_cast<eRefCounter*>(cloner.clone(source._argument))),
      _delay(source._delay),
      _once(source._once),
      _enabled(source._enabled),
      _targetName(source._targetName) {}

void eAction::execute(eObject* sender) {
  if (!_target) return;
  if (_argument) {
    eRef<eRefMsg> m = new eRefMsg(_message, _argument);
    sender->send(_target, m);
  } else {
    eRef<eMsg> m = new eMsg(_message);
    sender->send(_target, m);
  }
}

// A disabled action is skipped. A once-action is queued first and then disabled, so later fires do
// nothing until the table's reset re-enables it.
void eAction::schedule(eObject* sender, eObject*) {
  if (!_enabled) return;
  eScene::getCurrent()->getEventSys().schedule(this, sender, _delay);
  if (_once) _enabled = false;
}

void eAction::serialize(eArchive& ar) {
  ar.serializeRef(_target);
  // The target name is stored only when there is no target reference. Archives older than version
  // 104 have no name field, so a loaded action without a target gets "$observer". A loaded action
  // with a target gets an empty name.
  if (!_target) {
    if (ar.version() >= 104)
      ar.serializeString(_targetName);
    else if (ar.isLoading())
      _targetName = "$observer";
  } else if (ar.isLoading()) {
    _targetName = eString();
  }
  ar.serializeString(_message);
  ar.serializeRef(_argument);
  ar.serialize(_delay);
  ar.serialize(_once);
  ar.serialize(_enabled);
}

eActionTable::eActionTable(const eActionTable& source, eCloner& cloner) : eRefCounter(source, cloner) {
  _actions.reserve(source._actions.count);
  for (const eAction& a : source._actions) new (_actions.addSlot()) eAction(a, cloner);
}

eActionTable::~eActionTable() {
  // schedule queued each action's address inside this array, so those entries are cancelled before
  // the array is freed; otherwise the event system would later run destroyed actions.
  for (const eAction& a : _actions) eEventSys::cancelExecutable(&a);
}

int32_t eActionTable::add(const eAction& action) { return _actions.append(action); }

int32_t eActionTable::add(eRefCounter* target, const eString& message, eRefCounter* argument, float delay,
                          bool once) {
  return _actions.append(eAction(target, message, argument, delay, once));
}

void eActionTable::fire(eObject* sender, eObject* subject) {
  // The count is read once, so actions appended while firing are not scheduled in this pass.
  const int32_t n = _actions.count;
  for (int32_t i = 0; i < n; ++i) _actions[i].schedule(sender, subject);
}

void eActionTable::reset() {
  for (eAction& a : _actions) a._enabled = true;
}

void eActionTable::serialize(eArchive& ar) {
  const int32_t n = ar.serializeCount(_actions, 4);
  for (int32_t i = 0; i < n; ++i) _actions[i].serialize(ar);
}

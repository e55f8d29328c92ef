/*
 * Builds and caches what a gadget answers to an enumeration: its statuses and messages grouped
 * under the names it declares, its whole keys and whether it takes shift parameters. A Recorder
 * fills one AnswerRecord as the enumeration calls it. Records per class are made once, by calling
 * the class dispatcher with no object; records for the static pool's gadgets come from each
 * gadget's handleMessage and are rebuilt whenever the pool no longer holds the gadgets they were
 * made from.
 */
#include "jix/AnswerRecords.h"

#include "core/lang/EnumMsg.h"
#include "jix/Gadget.h"
#include "jix/StaticPool.h"

namespace ejix_parser {

namespace {

// Keeps every status and message with the group it was declared in, the
// whole keys and whether shift parameters are taken; names are copied, as a
// handler may reuse one buffer for them.
class Recorder : public eEnumMsg {
 public:
  // Items declared before any name go to a first, unnamed group; each enumName opens a new named
  // group.
  explicit Recorder(AnswerRecord& record) : _record(record) { _record.groups.push_back({false, {}, {}}); }

  void enumName(const char* name) override { _record.groups.push_back({true, name, {}}); }
  void enumStatus(const char* name, const eTypeInfo* argClass) override { add(EIT_STATUS, name, argClass); }
  void enumMessage(const char* name, const eTypeInfo* argClass) override { add(EIT_MESSAGE, name, argClass); }
  void enumStringProperty(const char* name, const eTypeInfo*, bool perInstance) override {
    // Only string properties that are not per instance count as whole keys.
    if (!perInstance) _record.wholeKeys.push_back(name);
  }
  void enumShiftParam(const eTypeInfo*) override { _record.shifts = true; }

 private:
  void add(EnumItemType kind, const char* name, const eTypeInfo* argClass) {
    _record.groups.back().items.push_back({kind, name, argClass});
  }

  AnswerRecord& _record;
};

}  // namespace

const AnswerRecord& AnswerRecords::ofClass(const eTypeInfo* type) {
  // A class is enumerated only the first time it is asked for; later calls return the stored
  // record.
  const auto [entry, added] = _classes.try_emplace(type);
  if (added) {
    Recorder recorder(entry->second);
    type->dispatcher(nullptr, &recorder);
  }
  return entry->second;
}

bool AnswerRecords::poolCurrent() const {
  // The pool is current only when it holds the same gadgets in the same order.
  if (int32_t(_poolGadgets.size()) != StaticPool::count()) return false;
  for (int32_t i = 0; i < StaticPool::count(); ++i)
    if (_poolGadgets[size_t(i)] != StaticPool::at(i)) return false;
  return true;
}

const AnswerRecord& AnswerRecords::ofStatic(int32_t slot) {
  if (!poolCurrent()) {
    _poolGadgets.clear();
    _pool.clear();
    for (int32_t i = 0; i < StaticPool::count(); ++i) {
      Gadget* g = StaticPool::at(i);
      _poolGadgets.push_back(g);
      Recorder recorder(_pool.emplace_back());
      g->handleMessage(&recorder);
    }
  }
  return _pool[size_t(slot)];
}

}  // namespace ejix_parser

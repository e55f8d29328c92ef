// Object records: tag 1 null, tag n + 2 a back-reference to entry n, tag 0 a
// new object (class id, then its own serialize body). The entry is made
// before the body on both sides, so cycles become back-references.
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Object.h"
#include "platform/leakcheck.h"

void eArchive::serializeObject(eObject** slot) {
  if (isLoading()) {
    readObject(slot);
    return;
  }
  eObject* object = *slot;
  if (!writeRecordTag(object)) return;
  uint32_t id = object->getTypeInfo()->id;
  serialize(id);
  object->serialize(*this);
}

bool eArchive::writeRecordTag(eObject* object) {
  int32_t tag = 1;
  if (object) {
    const int32_t n = _refs.find(object);
    tag = n >= 0 ? n + 2 : 0;
  }
  serialize(tag);
  if (tag != 0) return false;
  _refs.add(object);
  return true;
}

void eArchive::serializeInline(eObject** slot, const eTypeInfo& type) {
  if (isLoading()) {
    const int32_t entry = readObject(slot, &type, true);
    if (*slot && !(*slot)->isKindOf(&type))
      E_ARCHIVE_FATAL("archive %s: entry %i of class %s where %s is expected.", displayName(), entry,
                      (*slot)->getTypeInfo()->name, type.name);
    return;
  }
  if (writeRecordTag(*slot)) (*slot)->serialize(*this);
}

void eArchive::serializeObjectAs(eObject** slot, const eTypeInfo& loadAs) {
  if (isLoading())
    readObject(slot, &loadAs);
  else
    serializeObject(slot);
}

void eArchive::serializeObjectUncounted(eObject** slot) {
  if (!isLoading()) {
    serializeObject(slot);
    return;
  }
  eArchiveRefTable::Item* item = _refs.get(readObject(slot));
  if (!item) return;
  if (item->hold == eArchiveRefTable::kHoldRelease || item->hold == eArchiveRefTable::kHoldWeak)
    item->hold = eArchiveRefTable::kHoldNamed;
  else if (item->hold == eArchiveRefTable::kHoldLoose)
    item->hold = eArchiveRefTable::kHoldKept;
}

void eArchive::serializeObjectWeak(eObject** slot) {
  if (!isLoading()) {
    serializeObject(slot);
    return;
  }
  const int32_t entry = readObject(slot);
  eArchiveRefTable::Item* item = _refs.get(entry);
  if (!item) return;
  if (item->hold == eArchiveRefTable::kHoldRelease) item->hold = eArchiveRefTable::kHoldWeak;
  _weakSlots.append(WeakSlot{slot, entry});
}

int32_t eArchive::readObject(eObject** slot, const eTypeInfo* loadAs, bool inlineRecord) {
  const int64_t at = offset();
  int32_t tag = 0;
  serialize(tag);
  if (tag != 0) return readBackReference(at, tag, slot);
  uint32_t id = 0;
  if (inlineRecord) {
    id = loadAs->id;
    if (_trace) _trace->inlineRecordBegin(at, *loadAs);
  } else {
    serialize(id);
    if (_trace) _trace->recordBegin(at, tag, id, nullptr);
  }
  return readBody(slot, loadAs ? loadAs : typeOfId(id), id);
}

const eTypeInfo* eArchive::typeOfId(uint32_t id) const {
  if (const eTypeInfo* type = TypeInfo::findTypeInfo(id)) return type;
  E_ARCHIVE_FATAL("archive %s: TypeInfo for Index 0x%08X not found.", displayName(), id);
}

int32_t eArchive::readBackReference(int64_t at, int32_t tag, eObject** slot) {
  // Checked before the trace sees it, so a damaged tag is reported by the
  // reader's own message.
  eObject* known = tag == 1 ? nullptr : referenceOfTag(tag);
  if (_trace) _trace->recordBegin(at, tag, 0, nullptr);
  *slot = known;
  return tag - 2;
}

int32_t eArchive::readBody(eObject** slot, const eTypeInfo* type, uint32_t id) {
  const int32_t entry = _refs.count;
  eObject* object = type->factory ? type->factory() : nullptr;
  if (!object) E_ARCHIVE_FATAL("abstract object deserialization [TypeInfo: 0x%08X - %s].", id, type->name);
  *slot = object;
  // A C++ base test, not a registry kind test: only a counted object can be held.
  eRefCounter* counted = dynamic_cast<eRefCounter*>(object);
  if (counted) counted->addRef();
  // A record outside every other record is handed to the caller; one inside
  // another lives on only while something it was read into holds it.
  // An object without a count read inside another record has no owner.
  const eArchiveRefTable::Hold hold =
      !counted ? (_depth == 0 ? eArchiveRefTable::kHoldNothing : eArchiveRefTable::kHoldLoose)
               : (_depth == 0 ? eArchiveRefTable::kHoldHandOut : eArchiveRefTable::kHoldRelease);
  _refs.addItem(object, &eArchiveRefTable::kObjectKind, hold);
  if (++_depth > kMaxDepth) E_ARCHIVE_FATAL("archive %s: objects nested deeper than %i.", displayName(), kMaxDepth);
  eObject* const outer = _reading;
  _reading = object;
  const ReadingLink link{object, _readingChain};
  _readingChain = &link;
  object->serialize(*this);
  _readingChain = link.outer;
  _reading = outer;
  _refs.get(entry)->read = true;
  --_depth;
  if (_trace) _trace->recordEnd(offset());
  return entry;
}

void eArchive::writeChainHeads(const eTypeInfo& type, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    int32_t tag = 0;
    uint32_t id = type.id;
    serialize(tag);
    serialize(id);
    _refs.addUnnamed();
  }
}

int32_t eArchive::readChainHeads(const eTypeInfo& type, eObject** first, const eTypeInfo* kind) {
  int32_t entered = 0;
  for (;;) {
    const int64_t at = offset();
    int32_t tag = 0;
    serialize(tag);
    if (tag != 0) {
      readBackReference(at, tag, first);
      break;
    }
    uint32_t id = 0;
    serialize(id);
    if (_trace) _trace->recordBegin(at, tag, id, nullptr);
    if (id != type.id) {
      readBody(first, typeOfId(id), id);
      break;
    }
    _refs.addItem(nullptr, &eArchiveRefTable::kChainKind);
    ++entered;
  }
  if (*first && *first == _reading)
    E_ARCHIVE_FATAL("archive %s: an object of class %s holds itself.", displayName(), (*first)->getTypeInfo()->name);
  checkKind(*first, kind);
  return entered;
}

void eArchive::endChainRecord() {
  if (_trace) _trace->recordEnd(offset());
}

void eArchive::discardObject() {
  const int32_t first = _refs.count;
  eObject* object = nullptr;
  const int32_t entry = readObject(&object);
  // Only a record made here goes; a back-reference names an object of others.
  eArchiveRefTable::Item* item = entry >= first ? _refs.get(entry) : nullptr;
  if (item && item->hold == eArchiveRefTable::kHoldHandOut) item->hold = eArchiveRefTable::kHoldRelease;
}

void eArchive::clearOrphanedWeakSlots() {
  // Counts only fall while the table gives its counts back, so an object that
  // only the table holds now is held by nobody after the load.
  // An object without a count that only weak slots name goes too.
  auto orphaned = [this](int32_t entry) {
    const eArchiveRefTable::Item* item = _refs.get(entry);
    return item->hold == eArchiveRefTable::kHoldLoose ||
           (item->hold == eArchiveRefTable::kHoldWeak &&
            static_cast<eRefCounter*>(static_cast<eObject*>(item->object))->refCount() == 1);
  };
  for (const WeakSlot& weak : _weakSlots)
    if (orphaned(weak.entry)) *weak.slot = nullptr;
  for (const WeakSlot& weak : _weakSlots) {
    eArchiveRefTable::Item* item = _refs.get(weak.entry);
    if (item->hold == eArchiveRefTable::kHoldWeak && orphaned(weak.entry)) item->hold = eArchiveRefTable::kHoldRelease;
  }
  _weakSlots.clear();
}

void eArchive::giveBack(const eArchiveRefTable::Item& item, bool finished) {
  // An abandoned load (a fatal error turned into an exception) gives back the
  // counts of the records it read whole: what nothing else holds goes. The
  // records it was inside when it stopped are half-read and unsafe to
  // delete: they are left to the process, with what they hold.
  if (item.hold == eArchiveRefTable::kHoldNothing || item.hold == eArchiveRefTable::kHoldKept ||
      (!finished && !item.read)) {
    if (!finished || item.hold == eArchiveRefTable::kHoldKept) leakCheckAbandon(item.object);
    return;
  }
  if (item.hold == eArchiveRefTable::kHoldLoose) {
    delete static_cast<eObject*>(item.object);
    return;
  }
  auto* counted = static_cast<eRefCounter*>(static_cast<eObject*>(item.object));
  if (item.hold == eArchiveRefTable::kHoldRelease || !finished) {
    counted->release();
    return;
  }
  counted->releaseKeep();
  // Kept only so that the uncounted pointers naming it stay sound (a box's
  // node that nothing else holds): deliberately never freed.
  if (item.hold == eArchiveRefTable::kHoldNamed && counted->refCount() == 0) leakCheckAbandon(counted);
}

eObject* eArchive::readObjectOfKind(const eTypeInfo* kind) {
  eObject* object = nullptr;
  readObject(&object);
  // A count on itself would keep the object alive for ever.
  if (object && object == _reading)
    E_ARCHIVE_FATAL("archive %s: an object of class %s holds itself.", displayName(), object->getTypeInfo()->name);
  return checkKind(object, kind);
}

bool eArchive::isBeingRead(const eObject* object) const {
  for (const ReadingLink* link = _readingChain; link; link = link->outer)
    if (link->object == object) return true;
  return false;
}

eObject* eArchive::checkKind(eObject* object, const eTypeInfo* kind) const {
  if (object && !object->isKindOf(kind))
    E_ARCHIVE_FATAL("archive %s: object of class %s where %s is expected.", displayName(), object->getTypeInfo()->name,
                    kind->name);
  return object;
}

void eArchive::addReference(eObject* object) {
  if (isSaving())
    _refs.add(object);
  else
    _refs.addItem(object, &eArchiveRefTable::kObjectKind);
}

eObject* eArchive::getReference(int32_t n) {
  const eArchiveRefTable::Item* item = _refs.get(n);
  if (!item || item->kind != &eArchiveRefTable::kObjectKind) failEntry(int64_t(n) + 2, "an object");
  return static_cast<eObject*>(item->object);
}

eObject* eArchive::referenceOfTag(int32_t tag) {
  return static_cast<eObject*>(entryOfTag(tag, &eArchiveRefTable::kObjectKind, "an object"));
}

void eArchive::serializeTypeInfo(const eTypeInfo*& type) {
  uint32_t id = type ? type->id : 0;
  serialize(id);
  if (isLoading()) type = id ? typeOfId(id) : nullptr;
}

eObject* eArchive::loadRoot(int32_t minimum, int32_t current) {
  beginLoad(minimum, current, false);
  eObject* object = nullptr;
  serializeObject(&object);
  closeRead();
  return object;
}

eObject* eArchive::loadObject(const eArchiveImage& image, int32_t minimum, int32_t current) {
  eArchive ar;
  ar.openRead(image);
  return ar.loadRoot(minimum, current);
}

/*
 * A process-wide list of loaded objects keyed by file name and loader function, searched linearly
 * with exact, case-sensitive names and loaders compared by address. getShared loads on a miss and
 * stores the result. getPrivate hands out the stored object itself while only the cache holds it,
 * else a clone sharing controllers. The file also loads scene files and takes a pivot out of a
 * loaded scene.
 */
#include "scene/Cache.h"

#include <cstring>
#include <iostream>

#include "core/io/Archive.h"
#include "core/io/FS.h"
#include "core/lang/Cloner.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"

namespace {
// Emptied at static destruction as well.
struct CacheStore {
  TArray<Cache::Entry> entries;
  // Releases the held objects when static objects are destroyed.
  ~CacheStore() { entries.clear(); }
};
CacheStore s_cache;
}  // namespace

TArray<Cache::Entry>& Cache::entries() { return s_cache.entries; }

int32_t Cache::entryCount() { return entries().count; }

Cache::Entry* Cache::find(const eString& name, eCacheLoader loader) {
  for (Entry& e : entries())
    if (e.loader == loader && std::strcmp(e.name.c_str(), name.c_str()) == 0) return &e;
  return nullptr;
}

void Cache::add(const eString& name, eRefCounter* object, eCacheLoader loader) {
  if (!object) {
    std::cout << "WARNING: Cache::add(): null node." << std::endl;
    return;
  }
  Entry* e = entries().addSlot();
  // The slot is constructed in place before its fields are set.
  new (e) Entry;
  e->name = name;
  e->loader = loader;
  e->object = object;
}

eRef<eRefCounter> Cache::getShared(const eString& name, eCacheLoader loader) {
  if (Entry* e = find(name, loader)) return e->object;
  // A loader returning null is reported by add and nothing is stored, so the next request loads
  // again.
  eRef<eRefCounter> loaded = loader(name.c_str());
  add(name, loaded, loader);
  return loaded;
}

eRef<eRefCounter> Cache::getPrivate(const eString& name, eCacheLoader loader) {
  Entry* e = find(name, loader);
  if (!e) return getShared(name, loader);
  // Nobody else holds the master: it is handed out itself.
  if (e->object->refCount() == 1) return e->object;
  eCloner cloner(1);  // share the controllers
  eRef<eRefCounter> copy = static_cast<eRefCounter*>(cloner.clone(e->object));
  // copies starts at 1 and grows with each clone handed out.
  ++e->copies;
  return copy;
}

void Cache::clear() { entries().clear(); }

eRef<eRefCounter> loadSceneFile(const char* path) {
  eObject* object = eArchive::loadObject(path, kOldestSceneFileVersion, kSceneFileVersion);
  eRef<eRefCounter> loaded = eKindCast<eRefCounter>(object);
  // An object that is not reference-counted is deleted here, and the caller gets null.
  if (object && !loaded) delete object;
  return loaded;
}

eRef<eRefCounter> loadXRefPivot(const char* source) {
  // Restores the current scene when it goes out of scope; being declared first, it outlives
  // loaded.
  eKeepCurrentScene keep;
  eRef<ePivot> pivot;
  // The loaded root dies when this reference goes, while it is still current.
  eRef<eRefCounter> loaded = loadSceneFile(source);
  if (eGroup* group = eKindCast<eGroup>(loaded.get())) {
    eNode* found = group->findChild(eString("xref-pivot"));
    pivot = eKindCast<ePivot>(found);
    // Falls back to the first child, by index, that is a pivot.
    for (int32_t i = 0; !pivot && i < group->childCount(); ++i) pivot = eKindCast<ePivot>(group->childAt(i));
    // Detaching removes the pivot from the root while the pivot reference keeps it alive after the
    // root is released.
    if (pivot) pivot->detachFromParent();
  }
  return eRef<eRefCounter>(pivot.get());
}

#pragma once
// The scene cache (Cache): objects loaded from files, keyed by file name and
// loader, handed out shared or as private copies. loadSceneFile with the
// scene-file versions; loadXRefPivot.
//
// Cache loaders — eRef<eRefCounter> (*)(const char*). Filled by: loadXRefPivot,
// Actor::load, compileScript.
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class ePivot;

typedef eRef<eRefCounter> (*eCacheLoader)(const char* fileName);

class Cache {
 public:
  struct Entry {
    eString name;
    eCacheLoader loader = nullptr;
    eRef<eRefCounter> object;
    int32_t copies = 1;
  };

  // The cached object for (name, loader), loaded and added on a miss.
  static eRef<eRefCounter> getShared(const eString& name, eCacheLoader loader);
  // On a hit the cached object itself while the cache alone holds it, else a
  // copy that shares the controllers. A miss loads as getShared does.
  static eRef<eRefCounter> getPrivate(const eString& name, eCacheLoader loader);
  // A null object is reported and not added.
  static void add(const eString& name, eRefCounter* object, eCacheLoader loader);
  static void clear();

  static Entry* find(const eString& name, eCacheLoader loader);
  static int32_t entryCount();

 private:
  static TArray<Entry>& entries();
};

template <>
struct eRelocatable<Cache::Entry> : std::true_type {};

// The archive versions scene files are read with: the oldest accepted and
// the current one.
constexpr int32_t kOldestSceneFileVersion = 84;
constexpr int32_t kSceneFileVersion = 137;

// The root object of a scene file, null when it is not counted. The loaded
// scene becomes current: callers hold an eKeepCurrentScene around it and
// whatever they do with the root.
eRef<eRefCounter> loadSceneFile(const char* path);

// Loads a scene archive and takes out its "xref-pivot" child, or else its
// first pivot child; the current scene is the same before and after.
eRef<eRefCounter> loadXRefPivot(const char* source);

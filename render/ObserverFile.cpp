#include "render/ObserverFile.h"

#include "core/io/Archive.h"
#include "render/Observer.h"

void readObserver(eArchive& ar, eObserver& observer) {
  ar.beginLoad(kObserverFileOldest, kObserverFileVersion, true);
  observer.serialize(ar);
  if (ar.version() < kObserverFileVersion) ar.serialize(observer._orbit);
  ar.closeRead();
}

void loadObserverFile(const char* path, eObserver& observer) {
  eArchive ar;
  ar.openRead(path);
  readObserver(ar, observer);
}

void writeObserver(eArchive& ar, eObserver& observer) {
  ar.beginSave(kObserverFileVersion, true);
  observer.serialize(ar);
  ar.SaveClose();
}

bool saveObserverFile(const char* path, eObserver& observer) {
  eArchive ar;
  writeObserver(ar, observer);
  return ar.writeToFile(path);
}

/*
 * Writes and reads the quick save as two records, the observer's and then the hero's, over the
 * live objects. Both directions register the same references in the same order before any record
 * moves, so the records on each side name the same objects.
 */
#include "zib2/game/QuickSave.h"

#include "core/io/Archive.h"
#include "render/Observer.h"
#include "render/ObserverFile.h"
#include "scene/Group.h"

namespace {

// The observer goes in first, then the hero, then each distinct parent. A parent the two share is
// entered only once, and a null parent is skipped.
void enterLiveObjects(eArchive& ar, eObserver& observer, eNode& hero) {
  ar.addReference(&observer);
  ar.addReference(&hero);
  eGroup* observerParent = observer.getParent();
  eGroup* heroParent = hero.getParent();
  if (observerParent) ar.addReference(observerParent);
  if (heroParent && heroParent != observerParent) ar.addReference(heroParent);
}

}  // namespace

void writeQuickSave(eArchive& ar, eObserver& observer, eNode& hero) {
  ar.beginSave(kQuickSaveVersion, false);
  enterLiveObjects(ar, observer, hero);
  observer.serialize(ar);
  hero.serialize(ar);
  ar.SaveClose();
}

void readQuickSave(eArchive& ar, eObserver& observer, eNode& hero) {
  observer.setALBox(nullptr);
  hero.setALBox(nullptr);
  ar.beginLoad(kQuickSaveOldest, kQuickSaveVersion, false);
  enterLiveObjects(ar, observer, hero);
  observer.serialize(ar);
  checkObserverRecord(ar, observer);
  hero.serialize(ar);
  ar.closeRead();
}

// Registration of the hero movement classes; the history is the hero query's
// source of hull settings.
#include "collision/HeroServices.h"
#include "core/lang/TypeInfo.h"
#include "game/hero/History.h"

void registerHeroClasses() {
  Object::registerTypeInfo(&eHistory::typeInfo);
  theHeroQueryHooks.findHullSettings = findHeroHullSettings;
}

// Registration of the hero movement classes, in class-table order; the
// history is the hero query's source of hull settings.
#include "collision/HeroServices.h"
#include "core/lang/TypeInfo.h"
#include "game/hero/EffectsSeam.h"
#include "game/hero/History.h"
#include "game/hero/Physics.h"
#include "game/hero/WhaleManager.h"
#include "game/hero/WhalePhysics.h"

void registerHeroClasses() {
  Object::registerTypeInfo(&eBasePhysics::typeInfo);
  Object::registerTypeInfo(&eHistory::typeInfo);
  Object::registerTypeInfo(&ePhysics::typeInfo);
  Object::registerTypeInfo(&eWhaleManager::typeInfo);
  Object::registerTypeInfo(&eWhalePhysics::typeInfo);
  theHeroQueryHooks.findHullSettings = findHeroHullSettings;
  registerEffectsHooks();
}

// Registration of the level actors' and mini-games' classes, in class-table
// order.
#include "core/lang/TypeInfo.h"
#include "game/levelactors/BombaExplodujaca.h"
#include "game/levelactors/Bullet.h"
#include "game/levelactors/Gravitation.h"
#include "game/levelactors/SwitelikZib.h"

void registerLevelActorClasses() {
  Object::registerTypeInfo(&eBombaExplodujaca::typeInfo);
  Object::registerTypeInfo(&eBullet::typeInfo);
  Object::registerTypeInfo(&eGravitation::typeInfo);
  Object::registerTypeInfo(&eSwitelikZib::typeInfo);
}

// Registration of the level actors' and mini-games' classes, in class-table
// order.
#include "app/AchievementWatcher.h"
#include "core/lang/TypeInfo.h"
#include "game/levelactors/Baseball.h"
#include "game/levelactors/BaseballBieg.h"
#include "game/levelactors/BombaExplodujaca.h"
#include "game/levelactors/BonusBieg.h"
#include "game/levelactors/Bullet.h"
#include "game/levelactors/Dzwig.h"
#include "game/levelactors/Gravitation.h"
#include "game/levelactors/Kolec.h"
#include "game/levelactors/LinkToObject.h"
#include "game/levelactors/Motorowki.h"
#include "game/levelactors/ReadySteadyGo.h"
#include "game/levelactors/RollCtrl.h"
#include "game/levelactors/Spider.h"
#include "game/levelactors/SwitelikZib.h"
#include "jix/Actor.h"

// Registers each class's type info in table order; the race hooks are set between eSpider and
// eSwitelikZib.
void registerLevelActorClasses() {
  Object::registerTypeInfo(&eBaseball::typeInfo);
  Object::registerTypeInfo(&eBaseballBieg::typeInfo);
  Object::registerTypeInfo(&eBombaExplodujaca::typeInfo);
  Object::registerTypeInfo(&eBonusBieg::typeInfo);
  Object::registerTypeInfo(&eBullet::typeInfo);
  Object::registerTypeInfo(&eDzwig::typeInfo);
  Object::registerTypeInfo(&eDzwigSoundCallback::typeInfo);
  Object::registerTypeInfo(&eGravitation::typeInfo);
  Object::registerTypeInfo(&eKolec::typeInfo);
  Object::registerTypeInfo(&eLinkToObject::typeInfo);
  Object::registerTypeInfo(&eMotorowki::typeInfo);
  Object::registerTypeInfo(&eReadySteadyGo::typeInfo);
  Object::registerTypeInfo(&eRollCtrl::typeInfo);
  Object::registerTypeInfo(&eSpider::typeInfo);
  // The race opponent is whatever findGadget gives for the eMotorowki type on that actor.
  theRaceHooks.findRaceOpponent = [](Actor* actor) { return actor->findGadget(&eMotorowki::typeInfo); };
  // The static_cast relies on being handed a gadget that findRaceOpponent found, which is an
  // eMotorowki.
  theRaceHooks.getRaceTime = [](Gadget* opponent) { return static_cast<eMotorowki*>(opponent)->getRaceTime(); };
  Object::registerTypeInfo(&eSwitelikZib::typeInfo);
}

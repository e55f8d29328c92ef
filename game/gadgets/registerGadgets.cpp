// Registration of the gameplay gadgets, in class-table order.
#include "core/lang/TypeInfo.h"
#include "game/gadgets/AddFX.h"
#include "game/gadgets/GotoNavi.h"
#include "game/gadgets/Gravity.h"
#include "game/gadgets/HeroParams.h"

void registerGadgetClasses() {
  Object::registerTypeInfo(&eAddFX::typeInfo);
  Object::registerTypeInfo(&eGotoNavi::typeInfo);
  Object::registerTypeInfo(&eGravity::typeInfo);
  Object::registerTypeInfo(&eHeroParams::typeInfo);
  Object::registerTypeInfo(&ePhysicsParamBlock::typeInfo);
  theHeroNaviHooks.findNavigator = findHeroNavigator;
}

#include "game/npc/NaviPoint.h"

E_DEFINE_CLASS(eNaviPoint, "eNaviPoint", 0xFACEFACE, &eTransform::typeInfo, plain, eGroup::dispatcher)

eObject* eNaviPoint::clone(eCloner& cloner) { return new eNaviPoint(*this, cloner); }

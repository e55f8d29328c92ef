// Registration of the core library's classes, in class-table order. Classes
// of the core that other files add take their places in this list.
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Object.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"

void registerCoreClasses() {
  const eTypeInfo* const classes[] = {
      &eBoolMsg::typeInfo,
      &eBoxMsg::typeInfo,
      &eFloat::typeInfo,
      &eFloatMsg::typeInfo,
      // eGeoArray<eABB>, eGeoArray<ePhyVertex>, eGeoArray<ePoint2>, eGeoArray<ePoint3>,
      // eGeoArray<ePoint4>, eGeoArray<uint>, eGeoArray<ushort>: geometry arrays
      &eInterface::typeInfo,
      &eIntMsg::typeInfo,
      // eLang: language table
      &eMsg::typeInfo,
      &eObject::typeInfo,
      &eObjectMsg::typeInfo,
      &ePoint3Msg::typeInfo,
      &eQuatMsg::typeInfo,
      &eRangeMsg::typeInfo,
      &eRefCounter::typeInfo,
      &eRefMsg::typeInfo,
      &eSerializable::typeInfo,
      &eStringMsg::typeInfo,
      // Classes of the script system's rows that the core itself needs.
      &eEnumMsg::typeInfo,
      &eString2::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}

// Registration of the core library's classes, in class-table order. Classes
// of the core that other files add take their places in this list.
#include "core/lang/Msg.h"
#include "core/lang/Object.h"

void registerCoreClasses() {
  const eTypeInfo* const classes[] = {
      // eBoolMsg, eBoxMsg, eFloat, eFloatMsg: typed messages and the float box
      // eGeoArray<eABB>, eGeoArray<ePhyVertex>, eGeoArray<ePoint2>, eGeoArray<ePoint3>,
      // eGeoArray<ePoint4>, eGeoArray<uint>, eGeoArray<ushort>: geometry arrays
      &eInterface::typeInfo,
      // eIntMsg
      // eLang: language table
      &eMsg::typeInfo,
      &eObject::typeInfo,
      // eObjectMsg, ePoint3Msg, eQuatMsg, eRangeMsg
      &eRefCounter::typeInfo,
      // eRefMsg
      &eSerializable::typeInfo,
      // eStringMsg
      // Script-side classes that the core itself needs: eEnumMsg, eString2
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);
}

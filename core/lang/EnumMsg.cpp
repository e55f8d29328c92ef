#include "core/lang/EnumMsg.h"

// No factory: archives never create one.
E_DEFINE_CLASS(eEnumMsg, "eEnumMsg", 0x1020F043, &eMsg::typeInfo, abstract, noHandler)

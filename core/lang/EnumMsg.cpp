#include "core/lang/EnumMsg.h"

// No factory: archives never create one.
E_DEFINE_CLASS(eEnumMsg, "eEnumMsg", 0x1020F043, &eMsg::typeInfo, abstract, noHandler)

// "Constans" is the heading as the pages have always printed it.
const char* const kEnumItemCategoryNames[7] = {"Properties", "String properties", "Events", "Messages",
                                               "Names",      "Status",            "Constans"};

#include "core/lang/Msg.h"

E_DEFINE_CLASS(eMsg, "eMsg", 0x1020F040, &eRefCounter::typeInfo, zeroFilled, noHandler)

/*
 * Registers eExactRotCtrl under the rotation controller type, without a handler.
 */
#include "game/hero/ExactRotCtrl.h"

E_DEFINE_CLASS(eExactRotCtrl, "eExactRotCtrl", 0x9010AFFB, &eCtrl<eQuat>::typeInfo, zeroFilled, noHandler)

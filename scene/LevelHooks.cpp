/*
 * The one hook table; each entry starts null until a subsystem fills it.
 */
#include "scene/LevelHooks.h"

eLevelHooks theLevelHooks;

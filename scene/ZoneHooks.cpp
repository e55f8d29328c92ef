/*
 * Holds the one shared set of zone hooks, installed at registration.
 */
#include "scene/ZoneHooks.h"

eZoneHooks theZoneHooks;

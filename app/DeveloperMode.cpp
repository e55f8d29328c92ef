/*
 * The developer switch, false until start-up sets it.
 */
#include "app/DeveloperMode.h"

bool developerMode = false;

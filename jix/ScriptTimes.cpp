/*
 * Storage for the two profiler time accumulators, both starting at zero.
 */
#include "jix/ScriptTimes.h"

float actorsTime = 0;
float heroScriptTime = 0;

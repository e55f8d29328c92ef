#pragma once
// The frame log's record of the forest's creatures and gadgets, where the
// current level has them (see ProgramSwitches.h).
class eScene;

// Appends to the current frame's line, on the C stream.
void logForest(eScene* scene, const class eTransform* hero);

#pragma once
// The flat coloured planes of the overlay gadgets: the yes/no box's band and
// bar and the credits' backdrop.
#include "core/math/Point.h"

class eGroup;
class eMaterial;
class eTriMesh;

// A plane mesh in the XY plane of half-size a x b whose vertices all have
// the colour, with no collision box, named "eAskYesNoBackground".
eTriMesh* makeColouredPlane(eGroup* parent, eMaterial* material, float a, float b, const ePoint4& colour);
// The white two-sided, blended material those planes are drawn with.
eMaterial* makeWhitePlaneMaterial();

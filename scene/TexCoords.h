#pragma once
// Keeping texture coordinates within a bounded span of texels (fitsTexelSpan,
// MAX_TEXEL_SPAN): constant texture-transform scales are baked into the
// coordinates (unscaleTexCoords), each triangle or strip is moved by whole
// repeats towards the origin (normalizeTexCoords, normalizeMeshTexCoords and
// normalizeTexCoordRange, which also test the texel span), and a strip of more
// than 6 vertices that still spans too many texels is broken in two of the same
// triangles (breakStrip, shared arrays copied first). Tools only; the game
// calls none.
#include <cstdint>

#include "core/lang/GeoArray.h"

class eGeoSet;
class eGroup;
class eMaterial;
class eNode;
class eTexture;

// One triangle's or strip's coordinates must span fewer texels than this in
// each direction.
constexpr int32_t MAX_TEXEL_SPAN = 1792;

// True when the texture has no bitmap or both spans, in texels of the
// bitmap's own (unpadded) size, stay below MAX_TEXEL_SPAN.
bool fitsTexelSpan(float spanU, float spanV, const eTexture* texture);

// Splits strip number strip, whose first vertex is firstVertex, into two
// strips of the same triangles: the first keeps an even length, the second
// starts with copies of the first one's last two vertices. Strips of 6
// vertices or fewer stay whole (false). Arrays shared with other sets are
// copied first.
bool breakStrip(eGeoSet* set, int32_t firstVertex, int32_t strip);

// Bakes the constant scales of texture transforms into the coordinates of the
// meshes below root and drops them from the transforms. A transform used by
// a mesh whose data is shared is left as it is; meeting it again at a mesh
// that could be changed is fatal.
void unscaleTexCoords(eNode* root);
void normalizeTexCoords(eGroup* root);
void normalizeMeshTexCoords(eGeoSet* set, eMaterial* material, eNode* mesh);
// Moves coordinates first .. first + count - 1 by whole repeats (not along a
// clamped axis) so that their minimum lies in [0, 1); true when they then
// fit the texel span.
bool normalizeTexCoordRange(eGeoArray<ePoint2>* coords, int32_t first, int32_t count, eTexture* texture,
                            eNode* mesh);

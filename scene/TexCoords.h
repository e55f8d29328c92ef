#pragma once
// Keeping texture coordinates within a bounded span of texels: a strip whose
// coordinates span too many texels is broken in two.
#include <cstdint>

class eGeoSet;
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

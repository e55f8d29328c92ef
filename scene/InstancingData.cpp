/*
 * Reads the instancing name list and turns ground colour into an instance's grey:
 * barycentricColour blends a triangle's corner colours at a point, and instanceShade maps such a
 * colour to a clamped grey word.
 */
#include "scene/InstancingData.h"

#include "core/PPTokenizer.h"
#include "core/math/Random.h"

// Tokens of a line join with no separator; an end of line or file flushes a non-empty name, so
// blank lines add nothing.
void readNameList(TArray<eString>& names, const eString& fileName) {
  PPTokenizer tokenizer(fileName.c_str());
  eString name;
  for (;;) {
    eRef<Token> t = tokenizer.next(false);
    if (t->isEol() || t->isEof()) {
      if (!name.isEmpty()) names.append(name);
      name = eString();
      if (t->isEof()) return;
    } else {
      name += t->getText();
    }
  }
}

void loadInstancingNames(TArray<eString>& names) { readNameList(names, eString("objects/px_simple_occ.TXT")); }

ePoint4 barycentricColour(const ePoint3& p, const ePoint3& a, const ePoint3& b, const ePoint3& c,
                          const ePoint4& ca, const ePoint4& cb, const ePoint4& cc) {
  const ePoint3 e0 = a - c, e1 = b - c, e2 = p - c;
  const float d00 = dot(e0, e0), d01 = dot(e0, e1), d11 = dot(e1, e1);
  const float d20 = dot(e0, e2), d21 = dot(e1, e2);
  const float den = d00 * d11 - d01 * d01;
  // u weights a's colour, v b's and w c's: p = a gives u = 1 and v = 0.
  const float u = (d11 * d20 - d01 * d21) / den;
  const float v = (d00 * d21 - d01 * d20) / den;
  const float w = 1 - u - v;
  return {u * ca.x + v * cb.x + w * cc.x, u * ca.y + v * cb.y + w * cc.y, u * ca.z + v * cb.z + w * cc.z,
          u * ca.w + v * cb.w + w * cc.w};
}

uint32_t instanceShade(const ePoint4& groundColour) {
  // ITU-R BT.601 luma weights.
  const float luma = 0.257f * groundColour.x + 0.504f * groundColour.y + 0.098f * groundColour.z;
  float s = luma + 0.15f * nextRandom() + 0.05f;
  // Written so that a NaN from a degenerate triangle becomes black, never a
  // float-to-integer conversion out of range.
  s = s > 0 ? (s < 1 ? s : 1) : 0;
  // A white ground with no random lift: 0.909 * 255 truncates to 231, so the word is 0xE7E7E7.
  const uint32_t n = uint32_t(s * 255);
  return (n << 16) | (n << 8) | n;
}

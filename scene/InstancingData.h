#pragma once
// The data side of proxy instancing: the list of files whose proxies are
// instanced (loadInstancingNames reads "objects/px_simple_occ.TXT" with
// readNameList, one name per line through the preprocessor), and the grey shade
// an instance takes from the ground under it (barycentricColour; instanceShade
// is the luma of the ground colour plus a lift from nextRandom, as a grey
// colour word).
#include <cstdint>

#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"

// Appends the names of a list file read through the preprocessor: the texts
// of one line's tokens joined form one name; lines without tokens are skipped.
void readNameList(TArray<eString>& names, const eString& fileName);
// The instancing list "objects/px_simple_occ.TXT".
void loadInstancingNames(TArray<eString>& names);

// The colour at p inside the triangle a, b, c with the corner colours ca, cb, cc.
ePoint4 barycentricColour(const ePoint3& p, const ePoint3& a, const ePoint3& b, const ePoint3& c,
                          const ePoint4& ca, const ePoint4& cb, const ePoint4& cc);
// The grey instance colour 0x00BBGGRR for a ground colour: its luma, lifted
// by 0.05 plus up to 0.15 from the shared random generator.
uint32_t instanceShade(const ePoint4& groundColour);

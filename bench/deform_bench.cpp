// deform_bench: skinning 10 000 vertices on three bones each, and a morph
// mix of two 10 000-vertex targets, per second, beside a plain loop that
// transforms the same positions and normals by one matrix in the same run.
#include <cmath>
#include <cstdio>

#include "anim/MorpherMod.h"
#include "anim/PhyTriMesh.h"
#include "bench_timing.h"
#include "core/math/SRP.h"
#include "scene/GeoSet.h"

namespace {

constexpr int32_t kVertices = 10000;
constexpr int kPasses = 200;
constexpr int kRuns = 5;

eRef<eGeoArray<ePoint4>> wave(float phase, float w) {
  eRef<eGeoArray<ePoint4>> a = new e3fXArray(kVertices);
  for (int32_t i = 0; i < kVertices; ++i) {
    const float t = float(i) * 0.01f + phase;
    a->data[i] = ePoint4(std::sin(t), std::cos(t), t * 0.001f, w);
  }
  return a;
}

double perSecond(double seconds) { return kPasses * kVertices / seconds / 1e6; }

}  // namespace

int main() {
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
  set->setVertexCount(kVertices);
  eRef<ePhyTriMesh> skin = new ePhyTriMesh(nullptr, set);
  skin->_bindPositions = wave(0, 1);
  skin->_bindNormals = wave(1, 0);
  for (int32_t i = 0; i < kVertices; ++i) {
    ePhyVertex& v = skin->_skinVertices->data[i];
    v = ePhyVertex();
    for (int k = 0; k < 3; ++k) v.bone[k] = uint8_t((i + k) % 3);
    v.influences = 3;
    v.weight[0] = 0.5f;
    v.weight[1] = 0.3f;
    v.weight[2] = 0.2f;
  }
  eMatrix4 palette[3];
  for (int b = 0; b < 3; ++b) {
    eSRP t = eSRP::identity();
    t.rotation = eQuat(0, 0, std::sin(0.1f * float(b)), std::cos(0.1f * float(b)));
    t.position = ePoint3(float(b), 0, 1);
    palette[b] = t.getMatrix();
  }
  const double skinning = bestOf(kRuns, [&] {
    for (int p = 0; p < kPasses; ++p) skin->deform(palette);
  });

  eRef<eGeoArray<ePoint4>> a = wave(2, 1), b = wave(3, 1), an = wave(4, 0), bn = wave(5, 0);
  const double mixing = bestOf(kRuns, [&] {
    for (int p = 0; p < kPasses; ++p) {
      const float w = 0.25f + 0.5f * float(p) / kPasses;  // never exactly 0 or 1
      lerpArrays(set->positions(), a, b, w);
      lerpArrays(set->normals(), an, bn, w);
    }
  });

  // The baseline: every position and normal by one matrix.
  const eGeoArray<ePoint4>& sp = *skin->_bindPositions;
  const eGeoArray<ePoint4>& sn = *skin->_bindNormals;
  eGeoArray<ePoint4>& dp = *set->positions();
  eGeoArray<ePoint4>& dn = *set->normals();
  const double plain = bestOf(kRuns, [&] {
    for (int p = 0; p < kPasses; ++p)
      for (int32_t i = 0; i < kVertices; ++i) {
        dp.data[i] = palette[1].transform(sp.data[i]);
        dn.data[i] = palette[1].transform(sn.data[i]);
      }
  });

  std::printf("%i vertices, %i passes, best of %i runs (M vertices/s)\n", kVertices, kPasses, kRuns);
  std::printf("skinning, 3 bones   %8.2f   one-matrix baseline %8.2f   ratio %5.2f\n", perSecond(skinning),
              perSecond(plain), skinning / plain);
  std::printf("morph mix           %8.2f   one-matrix baseline %8.2f   ratio %5.2f\n", perSecond(mixing),
              perSecond(plain), mixing / plain);
  std::printf("(checksum %g)\n", double(dp.data[kVertices / 2].x + dn.data[7].y));
  return 0;
}

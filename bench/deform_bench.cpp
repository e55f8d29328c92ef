// deform_bench: skinning vertices on three bones each, and a morph mix of two
// targets, per second, beside plain loops in the same run: the same three
// weighted transforms and normalisation written out, one matrix over the
// same positions and normals, and the same lerp. No library does these jobs
// on these arrays, so every baseline is a floor. The answers compared: the
// skin against the written-out sums, a skin whose three bones share one
// matrix against that one matrix, and the mix against the plain lerp.
// Arguments: vertices (default 10000), passes (default 200).
#include <cmath>
#include <cstdio>
#include <vector>

#include "anim/MorpherMod.h"
#include "anim/PhyTriMesh.h"
#include "bench_report.h"
#include "bench_timing.h"
#include "core/math/SRP.h"
#include "scene/GeoSet.h"

namespace {

constexpr int kRuns = 5;

eRef<eGeoArray<ePoint4>> wave(int32_t count, float phase, float w) {
  eRef<eGeoArray<ePoint4>> a = new e3fXArray(count);
  for (int32_t i = 0; i < count; ++i) {
    const float t = float(i) * 0.01f + phase;
    a->data[i] = ePoint4(std::sin(t), std::cos(t), t * 0.001f, w);
  }
  return a;
}

float largestDifference(const eGeoArray<ePoint4>& a, const std::vector<ePoint4>& b) {
  float most = 0;
  for (int32_t i = 0; i < a.count; ++i)
    most = std::fmax(most, std::fmax(std::fmax(std::fabs(a.data[i].x - b[size_t(i)].x), std::fabs(a.data[i].y - b[size_t(i)].y)),
                                     std::fmax(std::fabs(a.data[i].z - b[size_t(i)].z), std::fabs(a.data[i].w - b[size_t(i)].w))));
  return most;
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t vertices = sizeArgument(argc, argv, 1, 10000, "[vertices [passes]]");
  const int passes = sizeArgument(argc, argv, 2, 200, "[vertices [passes]]");
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
  set->setVertexCount(vertices);
  eRef<ePhyTriMesh> skin = new ePhyTriMesh(nullptr, set);
  skin->_bindPositions = wave(vertices, 0, 1);
  skin->_bindNormals = wave(vertices, 1, 0);
  for (int32_t i = 0; i < vertices; ++i) {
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
  const double perPass = double(vertices) / 1e6;
  auto rate = [&](double seconds) { return passes * perPass / seconds; };
  std::printf("%i vertices, %i passes, best of %i runs (M vertices/s)\n", vertices, passes, kRuns);
  BenchReport report(BenchReport::kFloor, "plain loops over the same arrays");

  const double skinning = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p) skin->deform(palette);
  });
  const eGeoArray<ePoint4>& sp = *skin->_bindPositions;
  const eGeoArray<ePoint4>& sn = *skin->_bindNormals;
  eGeoArray<ePoint4>& dp = *set->positions();
  eGeoArray<ePoint4>& dn = *set->normals();

  // The same sums written out for exactly three bones, without the skin's
  // checks for empty bone slots, chained input or missing normals.
  std::vector<ePoint4> plainP(static_cast<size_t>(vertices)), plainN(plainP.size());
  const double sums = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p)
      for (int32_t i = 0; i < vertices; ++i) {
        const ePhyVertex& s = skin->_skinVertices->data[i];
        ePoint4 P(0, 0, 0, 0), N(0, 0, 0, 0);
        const ePoint4 &bp = sp.data[i], &bn = sn.data[i];
        for (int k = 0; k < 3; ++k) {
          const float* m = palette[s.bone[k]].m;
          const float w = s.weight[k];
          P += ePoint4(w * (m[0] * bp.x + m[4] * bp.y + m[8] * bp.z + m[12] * bp.w),
                       w * (m[1] * bp.x + m[5] * bp.y + m[9] * bp.z + m[13] * bp.w),
                       w * (m[2] * bp.x + m[6] * bp.y + m[10] * bp.z + m[14] * bp.w),
                       w * (m[3] * bp.x + m[7] * bp.y + m[11] * bp.z + m[15] * bp.w));
          N += ePoint4(w * (m[0] * bn.x + m[4] * bn.y + m[8] * bn.z + m[12] * bn.w),
                       w * (m[1] * bn.x + m[5] * bn.y + m[9] * bn.z + m[13] * bn.w),
                       w * (m[2] * bn.x + m[6] * bn.y + m[10] * bn.z + m[14] * bn.w),
                       w * (m[3] * bn.x + m[7] * bn.y + m[11] * bn.z + m[15] * bn.w));
        }
        const float length = std::sqrt(N.x * N.x + N.y * N.y + N.z * N.z + N.w * N.w);
        plainP[size_t(i)] = P;
        plainN[size_t(i)] = ePoint4(N.x / length, N.y / length, N.z / length, N.w / length);
      }
  });
  const bool sumsAgree = largestDifference(dp, plainP) == 0 && largestDifference(dn, plainN) == 0;  // the same bits
  report.rate("skinning, 3 bones; same sums", "M/s", rate(skinning), rate(sums), sumsAgree);

  // One matrix over every position and normal; the skin with one matrix for
  // all three bones must give the same (its weights sum to 1; its normals
  // come out of unit length).
  std::vector<ePoint4> oneP(static_cast<size_t>(vertices)), oneN(oneP.size());
  const double plain = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p)
      for (int32_t i = 0; i < vertices; ++i) {
        oneP[size_t(i)] = palette[1].transform(sp.data[i]);
        oneN[size_t(i)] = palette[1].transform(sn.data[i]);
      }
  });
  const eMatrix4 same[3] = {palette[1], palette[1], palette[1]};
  skin->deform(same);
  for (ePoint4& n : oneN) n = (1 / std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z + n.w * n.w)) * n;  // as skins do
  const bool oneAgrees = largestDifference(dp, oneP) <= 1e-5f && largestDifference(dn, oneN) <= 1e-5f;
  report.rate("skinning, 3 bones; one matrix", "M/s", rate(skinning), rate(plain), oneAgrees);

  eRef<eGeoArray<ePoint4>> a = wave(vertices, 2, 1), b = wave(vertices, 3, 1), an = wave(vertices, 4, 0),
                           bn = wave(vertices, 5, 0);
  auto weightOf = [&](int p) { return 0.25f + 0.5f * float(p) / float(passes); };  // never exactly 0 or 1
  const double mixing = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p) {
      lerpArrays(set->positions(), a, b, weightOf(p));
      lerpArrays(set->normals(), an, bn, weightOf(p));
    }
  });
  const double lerps = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p) {
      const float w = weightOf(p);
      for (int32_t i = 0; i < vertices; ++i) {
        plainP[size_t(i)] = ePoint4(a->data[i]) += w * (b->data[i] - a->data[i]);
        plainN[size_t(i)] = ePoint4(an->data[i]) += w * (bn->data[i] - an->data[i]);
      }
    }
  });
  const bool mixAgrees = largestDifference(dp, plainP) <= 1e-6f && largestDifference(dn, plainN) <= 1e-6f;
  report.rate("morph mix; plain lerp", "M/s", rate(mixing), rate(lerps), mixAgrees);
  return report.exitCode();
}

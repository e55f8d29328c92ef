#pragma once
// The drawable leaf of every particle effect (eParticleGeometry): a list of
// particles (centre, size, colour and rotation each) turned into camera-facing
// textured quads and drawn with one vertex-array call. It knows nothing of
// emission or ageing: the particle sets and flake systems derive from it, fill
// the per-particle arrays every frame, call buildQuads and let the node draw.
// Quads are built in world coordinates and drawn under the view matrix alone,
// so the transforms above the node do not apply.
//
// Costs: buildQuads computes the camera axes once and then a few multiplies
// per corner; corner positions are rebuilt on the processor every frame
// because they follow the camera. The draw is one glDrawArrays over client
// arrays: no per-particle state change, no display list. Nothing is
// allocated per frame; only setCapacity sizes the arrays.
//
// Per particle it holds centre and size, colour and rotation (sine, cosine) and
// four corners each of position, colour and texture coordinates (TArrays;
// setCapacity resets every entry); buildQuads faces the draw context's observer
// (the first two rows of its rotation) and, inside an instanced external scene
// (xrefInstanceWorld), moves centres by the instance's matrix and scales sizes
// by its first column; innerDraw draws them in one glDrawArrays(GL_QUADS) under
// the view matrix alone (unlit inside an environment, wire under the wireframe
// switch, back faces culled, 2 triangles a particle in the statistics). Clones
// are empty, and only the eGeometry record is archived (seed
// fuzz/corpus/archive/particle-geometry).
#include <cstdint>

#include "core/lang/GeoArray.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "scene/Geometry.h"

class eParticleGeometry : public eGeometry {
  E_DECLARE_CLASS(eParticleGeometry);

 public:
  eParticleGeometry() = default;
  // The geometry part only: a clone starts with capacity 0.
  eParticleGeometry(const eParticleGeometry& source, eCloner& cloner);

  eObject* clone(eCloner& cloner) override;
  void innerDraw(eDrawContext& context) override;

  // Cuts the live count to n, sizes the per-particle arrays to n and the
  // corner arrays to 4n, and resets every entry: colour (0, 0, 1, 1),
  // rotation angle 0, centre (0, 0, 0) with size 0, the quad's texture
  // coordinates. Subclasses with arrays of their own override it.
  virtual void setCapacity(int32_t n);
  // One draw of the first 4 x _numParticles corners as GL_QUADS.
  virtual void draw();

  // Corners, corner colours and texture coordinates of particles 0 to
  // count - 1, facing the draw context's observer; inside an instanced
  // external scene the centres follow the instance's matrix and the sizes
  // its scale.
  void buildQuads(eDrawContext& context, int32_t count);
  // The four corners of one quad of half edge size, turned by the angle of
  // sine a and cosine b in the plane of the camera's right and up axes.
  static void quadCorners(ePoint3 corners[4], float size, float a, float b, const ePoint3& centre,
                          const ePoint3& right, const ePoint3& up);

  int32_t capacity() const { return _particleCenters.count; }

  // Four entries per particle: one per corner.
  TArray<ePoint4> _vertexColors;
  TArray<ePoint2> _texCoords;
  // The corners in the engine's shared array class, as vertex positions are
  // kept elsewhere; never stored (the record is the geometry's).
  eRef<eGeoArray<ePoint3>> _vertexPositions = new eGeoArray<ePoint3>;
  // One entry per particle.
  TArray<ePoint4> _particleColors;
  TArray<ePoint4> _particleRotations;  // z sine, w cosine of the angle on screen
  TArray<ePoint4> _particleCenters;    // x, y, z the world centre, w the size (half the edge)
  int32_t _numParticles = 0;           // live particles, at most the capacity
};

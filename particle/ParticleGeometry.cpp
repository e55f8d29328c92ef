/*
 * Turns per-particle centres, sizes, colours and rotations into camera-facing textured quads and
 * draws them with client vertex arrays. setCapacity sizes the per-particle arrays to n and the
 * corner arrays to 4n. buildQuads then writes each particle's four corners, colours and texture
 * coordinates from the observer's right and up axes. innerDraw sets the draw state and calls draw,
 * which issues one glDrawArrays over the first 4 x _numParticles corners, so buildQuads must have
 * run for every live particle before innerDraw.
 */
#include "particle/ParticleGeometry.h"

#include <GL/gl.h>

#include <climits>
#include <cmath>

#include "core/error.h"
#include "core/math/Matrix4.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/XRef.h"

E_DEFINE_CLASS(eParticleGeometry, "eParticleGeometry", 0x0333A7FD, &eGeometry::typeInfo, plain, eNode::dispatcher)

namespace {

constexpr ePoint2 kQuadTexCoords[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};

}  // namespace

eParticleGeometry::eParticleGeometry(const eParticleGeometry& source, eCloner& cloner) : eGeometry(source, cloner) {}

eObject* eParticleGeometry::clone(eCloner& cloner) { return new eParticleGeometry(*this, cloner); }

void eParticleGeometry::setCapacity(int32_t n) {
  // Negative capacities become 0, which empties every array.
  if (n < 0) n = 0;
  // Four corners a particle must still count in 32 bits.
  if (n > INT32_MAX / 4) E_FATAL("eParticleGeometry::setCapacity(): %i particles are too many.", n);
  // Shrinking below the live count drops the particles past the new end.
  if (_numParticles > n) _numParticles = n;
  _vertexColors.setCount(4 * n);
  _texCoords.setCount(4 * n);
  _vertexPositions->setCount(4 * n);
  _particleColors.setCount(n);
  _particleRotations.setCount(n);
  _particleCenters.setCount(n);
  for (int32_t i = 0; i < n; ++i) {
    _particleColors[i] = ePoint4(0, 0, 1, 1);
    // Sine 0 and cosine 1 give an unturned quad.
    _particleRotations[i] = ePoint4(0, 0, 0, 1);
    _particleCenters[i] = ePoint4(0, 0, 0, 0);
    for (int32_t k = 0; k < 4; ++k) _texCoords[4 * i + k] = kQuadTexCoords[k];
  }
}

void eParticleGeometry::quadCorners(ePoint3 corners[4], float size, float a, float b, const ePoint3& centre,
                                    const ePoint3& right, const ePoint3& up) {
  // With sine a = 0 and cosine b = 1, across is -size·up and along is size·right, so corner 0
  // lands at centre - size·right + size·up; the four corners run round the quad in the order of
  // kQuadTexCoords.
  const ePoint3 across = (a * right - b * up) * size;
  const ePoint3 along = (b * right + a * up) * size;
  corners[0] = centre - across - along;
  corners[1] = centre + across - along;
  corners[2] = centre + across + along;
  corners[3] = centre - across + along;
}

void eParticleGeometry::buildQuads(eDrawContext& context, int32_t count) {
  // The first two rows of the observer's rotation: its right and up axes.
  const eQuat q = context._observer ? context._observer->getLocal().rotation : eQuat::identity();
  const ePoint3 right(1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * q.x * q.y - 2 * q.z * q.w, 2 * q.x * q.z + 2 * q.y * q.w);
  const ePoint3 up(2 * q.x * q.y + 2 * q.z * q.w, 1 - 2 * q.x * q.x - 2 * q.z * q.z, 2 * q.y * q.z - 2 * q.x * q.w);
  // The instance's scale is the length of its matrix's first column: a uniform scale of 2 gives 2,
  // so a size of 0.5 becomes 1. Without an instance, centres and sizes pass unchanged.
  const eMatrix4* instance = xrefInstanceWorld;
  const float scale = instance ? std::sqrt(instance->m[0] * instance->m[0] + instance->m[1] * instance->m[1] +
                                           instance->m[2] * instance->m[2])
                               : 1;
  for (int32_t i = 0; i < count; ++i) {
    const ePoint4& c = _particleCenters[i];
    ePoint3 centre = c.xyz();
    float size = c.w;
    if (instance) {
      centre = instance->transformPoint(centre);
      size *= scale;
    }
    const ePoint4& rotation = _particleRotations[i];
    // Corners go straight into the shared position array at 4i, the same stride as the corner
    // colours and texture coordinates.
    quadCorners(&(*_vertexPositions)[4 * i], size, rotation.z, rotation.w, centre, right, up);
    for (int32_t k = 0; k < 4; ++k) {
      _vertexColors[4 * i + k] = _particleColors[i];
      _texCoords[4 * i + k] = kQuadTexCoords[k];
    }
  }
}

void eParticleGeometry::draw() {
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, _vertexPositions->data);
  glTexCoordPointer(2, GL_FLOAT, 0, _texCoords.items);
  glColorPointer(4, GL_FLOAT, 0, _vertexColors.items);
  glDrawArrays(GL_QUADS, 0, 4 * _numParticles);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void eParticleGeometry::innerDraw(eDrawContext& context) {
  eGeometry::innerDraw(context);
  if (_numParticles == 0) return;
  // Lighting is switched off only while an environment is set, and the same flag switches it back
  // on at the end.
  const bool unlit = context.getEnvironment() != nullptr;
  if (unlit) glDisable(GL_LIGHTING);
  if (context._wireframe) glPolygonMode(GL_FRONT, GL_LINE);
  context.setMaterial(_material, 0);
  // Each quad counts as two triangles, in the blended or the opaque total depending on the
  // material.
  if (_material && _material->isBlended())
    context._blendedTriangles += 2 * _numParticles;
  else
    context._opaqueTriangles += 2 * _numParticles;
  context.setCullFace(GL_BACK);
  glPushMatrix();
  // Loading the base entry drops the node's own transform, as the corners are already in world
  // coordinates; the push and pop restore the caller's matrix.
  glLoadMatrixf(context._stack.baseEntry().matrix.m);
  draw();
  glPopMatrix();
  if (context._wireframe) glPolygonMode(GL_FRONT, GL_FILL);
  if (unlit) glEnable(GL_LIGHTING);
}

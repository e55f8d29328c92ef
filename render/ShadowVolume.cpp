/*
 * eSimpleShadow draws a fixed tapered 16-sided column in its node's space twice, once per cull
 * face, around the beginVolume and endVolume hooks; eShadowVolume overrides all three to extrude a
 * mesh away from the light in eye space, clipping each vertex's light ray with clipLightRay and
 * drawing only silhouette and open-edge side quads plus the caps of lit triangles, from the
 * adjacency that buildVolumeData made.
 */
#include "render/ShadowVolume.h"

#include <cmath>
#include <initializer_list>

#include "render/DrawContext.h"
#include "render/Observer.h"
#include "render/ShadowPass.h"
#include "scene/DebugKeys.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(eSimpleShadow, "eSimpleShadow", 0x38AD0301, &eNode::typeInfo, plain, eNode::dispatcher)
E_DEFINE_CLASS(eShadowVolume, "eShadowVolume", 0x38AD0302, &eSimpleShadow::typeInfo, plain, eNode::dispatcher)

namespace {

void vertex(const ePoint3& p) { glVertex3f(p.x, p.y, p.z); }

void strip(std::initializer_list<ePoint3> points) {
  glBegin(GL_TRIANGLE_STRIP);
  for (const ePoint3& p : points) vertex(p);
  glEnd();
}

void line(const ePoint3& a, const ePoint3& b) {
  glBegin(GL_LINES);
  vertex(a);
  vertex(b);
  glEnd();
}

// A triangle in eye space with its lighting: lit when it faces the light.
struct EyeTriangle {
  ePoint3 a, b, c;
  bool lit;
  EyeTriangle(const eMatrix4& modelview, const ePoint4& pa, const ePoint4& pb, const ePoint4& pc)
      : a(modelview.transformPoint(pa.xyz())), b(modelview.transformPoint(pb.xyz())),
        c(modelview.transformPoint(pc.xyz())) {
    // The normal follows the winding a, b, c: a triangle wound counter-clockwise as seen from the
    // light, measured from its centroid, is lit.
    const ePoint3 n = cross(b - a, c - a);
    const ePoint3 toLight = shadowLightEye - (a + b + c) * (1.0f / 3);
    // Edge-on counts as facing away (so does a triangle without a normal).
    lit = dot(toLight, n) > 0;
  }
};

// The near and far points of the three vertices' light rays.
struct Extruded {
  ePoint3 a1, a2, b1, b2, c1, c2;
  bool clip(const EyeTriangle& t, const eObserver* observer) {
    return clipLightRay(a1, a2, t.a, shadowLightEye, observer) && clipLightRay(b1, b2, t.b, shadowLightEye, observer) &&
           clipLightRay(c1, c2, t.c, shadowLightEye, observer);
  }
};

const eObserver* currentObserver() { return theDrawContext ? theDrawContext->_observer : nullptr; }

}  // namespace

bool clipLightRay(ePoint3& nearOut, ePoint3& farOut, const ePoint3& p, const ePoint3& light,
                  const eObserver* observer) {
  const ePoint3 d = p - light;
  nearOut = p;
  // The far point sits at light + 5 x (p - light), five times the vertex's distance from the
  // light.
  farOut = p + d * 4;
  if (!observer) return true;
  // t runs along d from the vertex at t = 0: a plane the vertex lies behind moves the start
  // forward to where the ray enters, a plane the ray leaves moves the end back, and the ray is
  // rejected when it never enters or the interval closes. Example: dist = -2, den = 4 gives t =
  // 0.5, so the near point becomes p + d / 2.
  float tmin = 0, tmax = 3.37e38f;
  const ePlane* planes[6] = {&observer->_frustum[eObserver::P_NEAR], &observer->_frustum[eObserver::P_FAR],
                             &observer->_guardBand[0],               &observer->_guardBand[1],
                             &observer->_guardBand[2],               &observer->_guardBand[3]};
  for (const ePlane* plane : planes) {
    const ePoint3 n = plane->xyz();
    const float dist = dot(n, p) + plane->w;
    const float den = dot(d, n);
    if (dist < 0) {
      if (den <= 0) return false;
      const float t = -dist / den;
      if (t > tmin) {
        tmin = t;
        nearOut = p + d * t;
      }
      if (tmax <= tmin) return false;
    } else if (den < 0) {
      const float t = dist / -den;
      if (t < tmax) {
        tmax = t;
        farOut = p + d * t;
      }
      if (tmax <= tmin) return false;
    }
  }
  return true;
}

eSimpleShadow::eSimpleShadow(const char* name) {
  _name = eString(name);
  _flags |= NF_PASS1;
}

void eSimpleShadow::computeBound() { _sphere = {{0, 0, 0}, 1000000}; }

void eSimpleShadow::innerDraw(eDrawContext& ctx) {
  eNode::innerDraw(ctx);
  shadowVolumeDrawn = true;
  ctx.loadTransform();
  beginVolume(ctx);
  // Straight to OpenGL: the end marker brings the context's cull face back.
  glCullFace(GL_FRONT);
  setStencilPassOp(1, 0, 0, GL_INCR);
  drawVolume(ctx);
  glCullFace(GL_BACK);
  setStencilPassOp(0, 0, 1, GL_DECR);
  drawVolume(ctx);
  endVolume(ctx);
}

void eSimpleShadow::drawPolygonStrip(const ePoint3* v, int32_t n, bool order) {
  int32_t lo = 0, hi = n - 1;
  glBegin(GL_TRIANGLE_STRIP);
  // Takes points alternately from both ends: n = 4 gives v0, v3, v1, v2 with order true and v3,
  // v0, v2, v1 with order false, the opposite winding.
  for (bool fromLo = order; lo <= hi; fromLo = !fromLo) vertex(fromLo ? v[lo++] : v[hi--]);
  glEnd();
}

void eSimpleShadow::drawVolume(eDrawContext&) {
  constexpr int32_t kSides = 16;
  ePoint3 top[kSides + 1], bottom[kSides + 1];
  for (int32_t i = 0; i <= kSides; ++i) {
    // i = kSides reaches a full turn and repeats the first point, closing the side strip; the caps
    // use only the first kSides points.
    const float angle = float(i) * 6.2831855f / kSides;
    const float c = std::cos(angle), s = std::sin(angle);
    top[i] = ePoint3(40 * c, 40 * s, 30);
    bottom[i] = ePoint3(20 * c, 20 * s, -2500);
  }
  drawPolygonStrip(bottom, kSides, false);
  glBegin(GL_TRIANGLE_STRIP);
  for (int32_t i = 0; i <= kSides; ++i) {
    vertex(bottom[i]);
    vertex(top[i]);
  }
  glEnd();
  drawPolygonStrip(top, kSides, true);
}

void eSimpleShadow::beginVolume(eDrawContext&) {}

void eSimpleShadow::endVolume(eDrawContext&) {}

eShadowVolume::eShadowVolume(eTriMesh* mesh, const char* name) : eSimpleShadow(name), _mesh(mesh) {
  if (!mesh || !mesh->getGeoSet()) return;
  _set = mesh->getGeoSet();
  _edges = buildVolumeData(_set);
}

void eShadowVolume::computeBound() { _sphere = {{0, 0, 0}, 1000000000}; }

bool eShadowVolume::hasMeshData() const { return _mesh && _set && _set->positions() && !_edges.empty(); }

// A skin reads its mesh node: only a live mesh's set is deformed.
void eShadowVolume::beginVolume(eDrawContext&) {
  if (hasMeshData() && _set->_modifier) _set->_modifier->apply(_set);
  // Identity, since drawVolume puts the vertices into eye space itself with _modelview.
  glPushMatrix();
  glLoadIdentity();
}

void eShadowVolume::endVolume(eDrawContext&) {
  if (hasMeshData() && _set->_modifier) _set->_modifier->afterDraw(_set);
  glPopMatrix();
}

void eShadowVolume::drawVolume(eDrawContext& ctx) {
  // A volume without mesh data (made by the class factory, or whose mesh is
  // gone) draws nothing.
  if (!hasMeshData()) return;
  eTransform* space = _mesh->getParentTransform();
  const eMatrix4 world = space ? space->getWorld().getMatrix() : eMatrix4::identityMatrix();
  // The view times the parent's world matrix; without a parent transform the world matrix is the
  // identity.
  _modelview = ctx._stack.baseEntry().matrix * world;
  shadowEdgeCount = 0;
  // With 'n' on, every lit triangle is drawn as its own closed prism through forEachTriangle,
  // which calls triangle for each.
  if (shadowDebugMode() == 2)
    drawOpenEdges();
  else if (isDebugKeyOn('n'))
    _set->forEachTriangle(*this);
  else
    drawSilhouette();
}

void eShadowVolume::drawSilhouette() {
  const eGeoArray<ePoint4>& positions = *_set->positions();
  const bool caps = shadowDebugMode() != 3;
  const eObserver* observer = currentObserver();
  // Facing is reset first, so emitSideQuad, reading only records of lower index, sees values from
  // this draw; a record skipped for a bad vertex keeps 0 and counts as lit, while a clipped one
  // still records its facing.
  for (eShadowEdge& record : _edges) record.facing = 0;
  const int32_t n = int32_t(_edges.size());
  for (int32_t i = 0; i < n; ++i) {
    eShadowEdge& r = _edges[size_t(i)];
    if (r.vertex[0] >= positions.count || r.vertex[1] >= positions.count || r.vertex[2] >= positions.count) continue;
    const EyeTriangle t(_modelview, positions[r.vertex[0]], positions[r.vertex[1]], positions[r.vertex[2]]);
    r.facing = t.lit ? 0 : 1;
    Extruded e;
    if (!e.clip(t, observer)) continue;
    if (t.lit && caps && !isDebugKeyOn('t')) strip({e.c1, e.b1, e.a1});
    if (t.lit) {
      // The unlit branch lists each edge's ends the other way round, so a shared edge yields one
      // quad either way: a lit edge a to b gives (a2, a1, b2, b1), and the unlit neighbour,
      // meeting it as b to a, gives the same four points.
      emitSideQuad(e.a2, e.a1, e.b2, e.b1, r.neighbour[0], i, 1);
      emitSideQuad(e.b2, e.b1, e.c2, e.c1, r.neighbour[1], i, 1);
      emitSideQuad(e.c2, e.c1, e.a2, e.a1, r.neighbour[2], i, 1);
    } else {
      emitSideQuad(e.b2, e.b1, e.a2, e.a1, r.neighbour[0], i, 0);
      emitSideQuad(e.c2, e.c1, e.b2, e.b1, r.neighbour[1], i, 0);
      emitSideQuad(e.a2, e.a1, e.c2, e.c1, r.neighbour[2], i, 0);
    }
    if (t.lit && caps && !isDebugKeyOn('b')) strip({e.a2, e.b2, e.c2});
  }
}

// An open edge of a lit triangle, or an edge between a lit and an unlit
// triangle, drawn by the later of the two.
void eShadowVolume::emitSideQuad(const ePoint3& p, const ePoint3& q, const ePoint3& r, const ePoint3& s,
                                 int32_t neighbour, int32_t self, uint8_t lit) {
  // Example: this triangle lit (lit = 1) and an earlier neighbour with facing 1 (unlit) make a
  // silhouette; a neighbour of higher index leaves the edge to that triangle, and open edges of
  // unlit triangles are skipped.
  const bool open = neighbour == self && lit == 1;
  const bool silhouette = neighbour < self && _edges[size_t(neighbour)].facing == lit;
  if (!open && !silhouette) return;
  ++shadowEdgeCount;
  // 'l' counts the edge but draws nothing.
  if (isDebugKeyOn('l')) return;
  if (shadowDebugMode() == 3) {
    glColor3f(1, 1, 1);
    line(q, s);
    return;
  }
  strip({p, q, r, s});
}

void eShadowVolume::triangle(eGeoSet*, const ePoint4& pa, const ePoint4& pb, const ePoint4& pc) {
  const EyeTriangle t(_modelview, pa, pb, pc);
  Extruded e;
  if (!t.lit || !e.clip(t, currentObserver())) return;
  if (!isDebugKeyOn('t')) strip({e.c1, e.b1, e.a1});
  if (!isDebugKeyOn('l')) {
    shadowEdgeCount += 3;
    // One strip of eight points walks the three side quads and returns to a, closing the prism.
    strip({e.a2, e.a1, e.b2, e.b1, e.c2, e.c1, e.a2, e.a1});
  }
  if (!isDebugKeyOn('b')) strip({e.a2, e.b2, e.c2});
}

void eShadowVolume::drawOpenEdges() {
  const eGeoArray<ePoint4>& positions = *_set->positions();
  glColor3f(1, 1, 1);
  const int32_t n = int32_t(_edges.size());
  for (int32_t i = 0; i < n; ++i) {
    const eShadowEdge& r = _edges[size_t(i)];
    for (int k = 0; k < 3; ++k) {
      const int32_t from = r.vertex[k], to = r.vertex[(k + 1) % 3];
      // Open edges are those whose neighbour is the record itself; edges with an out-of-range
      // vertex are skipped.
      if (r.neighbour[k] != i || from >= positions.count || to >= positions.count) continue;
      line(_modelview.transformPoint(positions[from].xyz()), _modelview.transformPoint(positions[to].xyz()));
    }
  }
}

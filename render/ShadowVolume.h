#pragma once
// Shadow volumes, drawn between the pass markers (beginVolume, endVolume) in
// pass 1 by the shadow manager (eShadowManager, eShadowCaster): each is drawn
// twice per draw (drawVolume), bracketed once, first counting the faces through
// which the eye enters it (front faces culled, GL_INCR), then those through
// which it leaves (back faces, GL_DECR); innerDraw sets the cull face directly,
// which the end marker puts back in the context's cache. Every polygon of a
// volume faces into it (counter-clockwise seen from inside); volumes are closed
// by caps at both ends.
//
// eSimpleShadow is a fixed cone in its own frame and the base of the volume
// kinds: eSimpleShadow::drawVolume, beginVolume, endVolume are filled by
// eShadowVolume, the silhouette volume of a mesh, held by a weak link, in eye
// space every draw: the set's modifier applied first, lit triangles as caps,
// side quads on silhouette and open edges; 'n' a prism per lit triangle, 't',
// 'b', 'l' leave caps or sides out, Q 2 and 3 draw open or silhouette edges;
// without mesh it draws nothing. clipLightRay (near, far and guard-band
// planes).
#include <vector>

#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Matrix4.h"
#include "render/ShadowEdges.h"
#include "scene/GeoSet.h"
#include "scene/Node.h"

class eObserver;
class eTriMesh;

// A fixed cone below the node (radius 40 at height 30, 20 at -2500), in the
// node's own frame.
class eSimpleShadow : public eNode {
  E_DECLARE_CLASS(eSimpleShadow);

 public:
  explicit eSimpleShadow(const char* name = "SimpleShadow");

  // The first n points of a ring as one strip zig-zagging between its ends,
  // starting at the first point (order true) or at the last.
  virtual void drawPolygonStrip(const ePoint3* v, int32_t n, bool order);
  virtual void drawVolume(eDrawContext& ctx);
  virtual void beginVolume(eDrawContext& ctx);
  virtual void endVolume(eDrawContext& ctx);

  // The volume into the stencil buffer (or on screen in the showing modes).
  void innerDraw(eDrawContext& ctx) override;
  void computeBound() override;
};

// The volume a mesh casts from the shadow light: its silhouette edges drawn
// out away from the light, closed by the lit triangles and their far copies.
// It is computed in eye space every time it is drawn.
class eShadowVolume : public eSimpleShadow, public eTriAction {
  E_DECLARE_CLASS(eShadowVolume);

 public:
  // Builds the edge data of the mesh's set (fatal for a set that is not
  // indexed or too complex). Without a mesh (the class factory) the volume
  // draws nothing.
  explicit eShadowVolume(eTriMesh* mesh = nullptr, const char* name = "ShadowVolume");

  void drawVolume(eDrawContext& ctx) override;
  // Runs the set's modifier, so the positions are this frame's; vertices are
  // sent in eye space.
  void beginVolume(eDrawContext& ctx) override;
  void endVolume(eDrawContext& ctx) override;
  void computeBound() override;
  // The all-edges mode: a closed prism per lit triangle.
  void triangle(eGeoSet* set, const ePoint4& a, const ePoint4& b, const ePoint4& c) override;

  eWeakLink<eTriMesh> _mesh;  // not held: its owner keeps it
  eRef<eGeoSet> _set;         // the mesh's set at construction
  eMatrix4 _modelview;        // the mesh's space to eye space, per draw
  std::vector<eShadowEdge> _edges;

 private:
  // A live mesh, its set's positions and edge records.
  bool hasMeshData() const;
  void drawSilhouette();
  void drawOpenEdges();
  // The side quad p, q, r, s of one edge of triangle self, drawn when it lies
  // on the silhouette (lit is 1 for a lit triangle).
  void emitSideQuad(const ePoint3& p, const ePoint3& q, const ePoint3& r, const ePoint3& s, int32_t neighbour,
                    int32_t self, uint8_t lit);
};

// Clips the ray from the light through p (eye space) to the observer's near,
// far and guard-band planes: near is p or the ray's entry, far its exit (or
// 4 times the light's distance beyond p). False when the ray misses the
// region. Without an observer nothing clips.
bool clipLightRay(ePoint3& nearOut, ePoint3& farOut, const ePoint3& p, const ePoint3& light,
                  const eObserver* observer);

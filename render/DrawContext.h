#pragma once
// The one OpenGL state cache (eDrawContext: material, texture, flags, alpha
// reference, material state, cull face), where every request is compared with
// what was last told to OpenGL and only differences are sent, and the per-frame
// draw state (pass mask, frustum class, current/loaded transform, environment,
// observer, matrix stack, statistics); the globals theDrawContext,
// opaqueDepthWrite, currentAlpha, currentDiffuse, infiniteLightsInUse, the
// statistics textureBindCount, multXforms, multiLoadXforms,
// environmentsTraversed, lightsSetUp, fogsApplied and the particle-set updates
// _particleUpdates (reset by resetStatistics),
// liveEnvironments, fogMaximumChecked (the "fogMax = " line once per run),
// theFrameDump. The cache holds nothing alive: forget (run by the destructors
// of eMaterial, eMaterialState and eTexture) drops the one last sent, so
// nothing reads it later and a new object at its address is sent in full; isLit
// is the lighting switch last sent. DrawContextFrame.cpp: beginFrame/ endFrame,
// setFog (the fog colour follows additive drawing in setMaterial),
// setTexTransform (eTexture::bind hands its transform over), showTextures,
// printStatistics. DrawContextCull.cpp: loadTransform and the frustum tests
// classifySphere/classifyBox (without an observer nothing is culled) in the
// volumes' own space: the observer's planes carried through the stack top once
// per matrix, kept per stack depth while the entry's serial and the observer's
// _planeSerial (renewed by computePlanes and planesChanged) stay; boxes as
// centre and extent, all planes at once. Needs a current GL context; tests make
// one with testgl.
#include <GL/gl.h>

#include <cstdint>

#include "core/lang/Object.h"
#include "core/math/Point.h"
#include "render/MatrixStack.h"

class eMaterial;
class eMaterialState;
class eTexture;
class eTransform;
class eEnvironment;
class eFogEnv;
class eIndentStream;
class eObserver;
class eTexTransform;
struct eBox3;
struct eSphere;

// Frustum classes, in the two top bits of a byte.
enum : int32_t { VF_OUTSIDE = 0x00, VF_INSIDE = 0x40, GB_INSIDE = 0x80, VF_ISECT = 0xC0 };

class eDrawContext;
extern eDrawContext* theDrawContext;
// Depth writes of opaque drawing; cleared while a depthless group draws.
extern bool opaqueDepthWrite;
// Current node alpha and diffuse colour, multiplied in by nodes as they draw.
extern float currentAlpha;
extern float currentDiffuse[4];
// Infinite lights set up by the environments being drawn (0 outside them);
// a material state's lighting switch turns the first three of them on or off.
extern int32_t infiniteLightsInUse;
// Draw statistics of the frame, reset by resetStatistics: bitmap binds, the
// two matrix counters nothing increases (glMultSRP counts loadXforms),
// environments traversed, lights set up and fogs applied.
extern int32_t textureBindCount;
extern int32_t multXforms;
extern int32_t multiLoadXforms;
extern int32_t environmentsTraversed;
extern int32_t lightsSetUp;
extern int32_t fogsApplied;
// Environments alive now (kept across frames).
extern int32_t liveEnvironments;
// Set once the first fog of the run has had its maximum checked.
extern bool fogMaximumChecked;

// The frame dump of the debug key '^', over the log stream.
extern eIndentStream theFrameDump;

// glFogfv of the colour (fog changes no alpha).
void sendFogColour(const ePoint3& colour);

class eDrawContext : public eRefCounter {
 public:
  // Effective material flag bits as the context applies them.
  enum : int32_t { F_TWO_SIDED = 0x01, F_MODE = 0x06, F_ALPHA_TEST = 0x08, F_UNTEXTURED = 0x10 };

  bool _lightDebug = false;
  int32_t _transformLoads = 0;
  int32_t _materialCalls = 0;
  int32_t _materialChanges = 0;
  int32_t _frame = 0;
  eMaterial* _material = nullptr;
  int32_t _mapNumber = -1;
  const eTexture* _texture;  // starts as a value no texture has
  int32_t _flagBits = 0x30;
  float _alphaRef = -1.0f;
  eMaterialState* _materialState = nullptr;
  bool _lit = false;  // the lighting switch last sent with a material state
  bool _depthTest = true;
  GLenum _cullFace = GL_BACK;
  eTransform* _transform = nullptr;
  eTransform* _loadedTransform = nullptr;
  eEnvironment* _environment = nullptr;
  eFogEnv* _fog = nullptr;
  int32_t _frustumClass = VF_ISECT;
  int32_t _textureFlags = 4;
  eObserver* _observer = nullptr;
  uint32_t _passMask = 0;
  float _animTime = 0;
  eTexTransform* _texTransform = nullptr;
  eMatrixStack _stack;
  ePoint4 _ambient{0, 0, 0, 0};
  int32_t _opaqueTriangles = 0;
  int32_t _blendedTriangles = 0;
  int32_t _vertices = 0;
  int32_t _indices = 0;
  // Reset every frame; printed by the game's benchmark output.
  int32_t _cullCounters[4] = {0, 0, 0, 0};
  bool _wireframe = false;
  bool _axes = false;
  int32_t _visibleObjects = 0;
  // Particle sets that aged and moved their particles this frame.
  int32_t _particleUpdates = 0;

  // Needs a current OpenGL context.
  eDrawContext();
  ~eDrawContext() override;

  // Brackets one scene draw: the observer's projection, its view at the
  // stack bottom, material and texture matrix reset, counters zeroed. The end
  // is fatal unless every transform popped what it pushed.
  void beginFrame(eObserver* observer);
  void endFrame();
  void resetStatistics();

  // Binds map n of the material (null: untextured, opaque, no state).
  void setMaterial(eMaterial* material, int32_t n);
  void setMaterialState(eMaterialState* state);
  void setAmbient(const ePoint4& colour);
  // Linear fog, or none for null; the debug key 'f' keeps it from OpenGL.
  void setFog(eFogEnv* fog);
  void setTextureFlags(int32_t flags);
  // The texture matrix of the transform at the animation time (identity for null).
  void setTexTransform(eTexTransform* transform);
  void setCullFace(GLenum face);
  void enableDepthTest();
  void disableDepthTest();
  void invalidateTexture();
  // Run as a material, material state or texture dies: the one last sent is
  // forgotten, so nothing reads it later and a new object made at its address
  // is sent in full.
  void forget(const eMaterial* material);
  void forget(const eMaterialState* state);
  void forget(const eTexture* texture);

  eTransform* getTransform() const { return _transform; }
  void setTransform(eTransform* transform) { _transform = transform; }
  // Loads the matrix-stack top into OpenGL unless the current transform's
  // matrix is the one loaded last; mirrored nodes cull front faces.
  void loadTransform();
  void invalidateTransform() { _loadedTransform = nullptr; }

  eEnvironment* getEnvironment() const { return _environment; }
  void setEnvironment(eEnvironment* environment) { _environment = environment; }
  bool isLit() const { return _lit; }

  void beginOrtho2D(float left, float right, float bottom, float top);
  void endOrtho2D();
  void beginDebugDraw() { setMaterial(nullptr, 0); }
  void endDebugDraw() {}
  // Every OpenGL texture in a grid over the screen (debug key 'T'; its press
  // count picks blending and the grid size).
  void showTextures();
  // The three statistics lines of the frame on screen.
  void printStatistics();

  // Frustum tests in eye space against the observer's planes (the matrix
  // stack's top places the volume). Without an observer nothing is culled.
  int32_t classifySphere(const eSphere& sphere) const;
  int32_t classifyBox(const eBox3& box) const;

 private:
  // The observer's planes carried into the space of the matrix-stack top,
  // the volumes' own: one derivation serves every volume tested under that
  // top. Component by component, so that one test computes all planes at
  // once: the six frustum planes and two lanes that pass everything.
  struct LocalPlanes {
    uint64_t stackSerial = 0, observerSerial = 0;
    float x[8], y[8], z[8], w[8];
    float ax[8], ay[8], az[8];  // the normals' absolute components: how far a box's extent reaches
    float gx[4], gy[4], gz[4], gw[4];  // the guard band
  };
  // The top's planes, derived again only when the top or the observer's
  // planes changed since (deriveLocalPlanes).
  const LocalPlanes& localPlanes() const;
  const LocalPlanes& deriveLocalPlanes() const;

  // One per stack depth: after a child's transforms are popped, its parent's
  // planes are still there for the next sibling.
  mutable LocalPlanes _localPlanes[eMatrixStack::kDepth];
};

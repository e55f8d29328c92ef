#pragma once
// The one OpenGL state cache and per-frame draw state. Every request is
// compared with what was last told to OpenGL and only differences are sent.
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
class eObserver;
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
// Draw statistics of the frame: bitmap binds.
extern int32_t textureBindCount;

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
  bool _depthTest = true;
  GLenum _cullFace = GL_BACK;
  eTransform* _transform = nullptr;
  eTransform* _loadedTransform = nullptr;
  eEnvironment* _environment = nullptr;
  int32_t _frustumClass = VF_ISECT;
  int32_t _textureFlags = 4;
  eObserver* _observer = nullptr;
  uint32_t _passMask = 0;
  float _animTime = 0;
  eMatrixStack _stack;
  ePoint4 _ambient{0, 0, 0, 0};
  int32_t _opaqueTriangles = 0;
  int32_t _blendedTriangles = 0;
  int32_t _vertices = 0;
  int32_t _indices = 0;
  bool _wireframe = false;
  bool _axes = false;
  int32_t _visibleObjects = 0;

  // Needs a current OpenGL context.
  eDrawContext();
  ~eDrawContext() override;

  void resetStatistics();

  // Binds map n of the material (null: untextured, opaque, no state).
  void setMaterial(eMaterial* material, int32_t n);
  void setMaterialState(eMaterialState* state);
  void setAmbient(const ePoint4& colour);
  void setTextureFlags(int32_t flags);
  void setCullFace(GLenum face);
  void enableDepthTest();
  void disableDepthTest();
  void invalidateTexture();

  eTransform* getTransform() const { return _transform; }
  void setTransform(eTransform* transform) { _transform = transform; }
  // Loads the matrix-stack top into OpenGL unless the current transform's
  // matrix is the one loaded last; mirrored nodes cull front faces.
  void loadTransform();
  void invalidateTransform() { _loadedTransform = nullptr; }

  eEnvironment* getEnvironment() const { return _environment; }
  void setEnvironment(eEnvironment* environment) { _environment = environment; }
  bool isLit() const;

  void beginOrtho2D(float left, float right, float bottom, float top);
  void endOrtho2D();
  void beginDebugDraw() { setMaterial(nullptr, 0); }
  void endDebugDraw() {}

  // Frustum tests in eye space against the observer's planes (the matrix
  // stack's top places the volume). Without an observer nothing is culled.
  int32_t classifySphere(const eSphere& sphere) const;
  int32_t classifyBox(const eBox3& box) const;
};

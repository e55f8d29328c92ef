/*
 * Keeps an OpenGL state cache in which each setter compares its request with the value last sent
 * and issues calls only for what differs. setMaterial works out the effective flag bits from the
 * material, map number and debug keys, binds the map's texture, and toggles culling, alpha test,
 * texturing and blending for the changed bits. It then hands the material's state to
 * setMaterialState, which sends specular, shininess and the light switches. forget and
 * invalidateTexture replace remembered values with sentinel addresses or a map number of -1, so
 * the next request fails the comparison and is sent in full.
 */
#include "render/DrawContext.h"

#include <cmath>
#include <iostream>

#include "render/DebugDraw.h"
#include "render/FogEnv.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"

eDrawContext* theDrawContext = nullptr;
bool opaqueDepthWrite = true;
float currentAlpha = 1;
float currentDiffuse[4] = {1, 1, 1, 1};
int32_t infiniteLightsInUse = 0;
int32_t textureBindCount = 0;
int32_t multXforms = 0;
int32_t multiLoadXforms = 0;
int32_t environmentsTraversed = 0;
int32_t lightsSetUp = 0;
int32_t fogsApplied = 0;
int32_t liveEnvironments = 0;

namespace {
// The remembered texture before the first bind: an address no texture has.
const char kNoTextureYet = 0;
// The address of a file-local char equals neither null nor any texture, so the first textured
// setMaterial always binds.
const eTexture* noTextureYet() { return reinterpret_cast<const eTexture*>(&kNoTextureYet); }
// The remembered state after the one last sent died: no state, not even
// none, matches it, so the next request sends everything.
const char kForgottenState = 0;
// The const_cast only makes the type fit _materialState; the methods shown here only compare this
// pointer.
eMaterialState* forgottenState() {
  return reinterpret_cast<eMaterialState*>(const_cast<char*>(&kForgottenState));
}

}  // namespace

// Fog leaves alpha alone, so the fourth value does not matter.
void sendFogColour(const ePoint3& colour) {
  const float rgba[4] = {colour.x, colour.y, colour.z, 1};
  glFogfv(GL_FOG_COLOR, rgba);
}

namespace {
// With five infinite lights in use, a material state switches GL_LIGHT0 to GL_LIGHT2; with none in
// use, it switches nothing.
int32_t lightsSwitchedByState() { return infiniteLightsInUse < 3 ? infiniteLightsInUse : 3; }
}  // namespace

// Starting at the sentinel means the first real texture is bound rather than assumed to be bound.
eDrawContext::eDrawContext() : _texture(noTextureYet()) {
  theDrawContext = this;
  glCullFace(GL_BACK);
  // Normals are renormalised after transformation, so the scale that glMultSRP applies does not
  // skew lighting.
  glEnable(GL_NORMALIZE);
  // Flags 4 match the initial value of _textureFlags: repeat wrapping on both axes and linear
  // magnification.
  setTextureFlags(4);
}

eDrawContext::~eDrawContext() {
  // The global is cleared only while it still points here, so destroying an older context leaves a
  // newer one registered.
  if (theDrawContext == this) theDrawContext = nullptr;
}

void eDrawContext::resetStatistics() {
  _transformLoads = _materialCalls = _materialChanges = 0;
  _opaqueTriangles = _blendedTriangles = _vertices = _indices = 0;
  for (int32_t& counter : _cullCounters) counter = 0;
  _visibleObjects = _particleUpdates = 0;
  // The global counters are zeroed here too, while liveEnvironments and _frame are kept across
  // frames.
  textureBindCount = 0;
  loadXforms = multXforms = multiLoadXforms = 0;
  environmentsTraversed = lightsSetUp = fogsApplied = 0;
}

void eDrawContext::setMaterial(eMaterial* material, int32_t n) {
  ++_materialCalls;
  // With the same material and map nothing is sent; forget, invalidateTexture and the initial map
  // number of -1 make this test fail.
  if (material == _material && n == _mapNumber) return;
  ++_materialChanges;

  int32_t bits;
  if (!material) {
    // With no material, drawing is opaque, one-sided, untextured and without alpha test.
    bits = F_UNTEXTURED;
  } else if (n >= material->_maps.count || !material->_maps[n]) {
    // Past the list, or a null map: untextured, the bound texture stays bound.
    bits = material->_flags | F_UNTEXTURED;
    // Storing null makes the next real texture compare unequal, so it is bound again.
    _texture = nullptr;
  } else {
    bits = material->_flags;
    eTexture* texture = material->_maps[n];
    if (texture != _texture) {
      texture->bind(*this);
      _texture = texture;
    }
  }
  if (isDebugKeyOn('A')) bits |= F_UNTEXTURED;
  // Later maps of an opaque material blend over the first, without alpha test.
  if (n > 0 && (bits & F_MODE) == 0) bits = (bits | 0x02) & ~F_ALPHA_TEST;

  // The XOR leaves one bit set for every flag that differs from what was last sent, and only those
  // are sent below.
  int32_t changed = bits ^ _flagBits;
  // F_ALPHA_TEST in bits only comes from a material's flags, so material is not null here, and a
  // new reference value alone also counts as a change.
  if ((bits & F_ALPHA_TEST) && material->_alphaRef != _alphaRef) changed |= F_ALPHA_TEST;
  if (changed) {
    if (changed & F_TWO_SIDED) {
      if (bits & F_TWO_SIDED)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
    }
    if (changed & F_ALPHA_TEST) {
      if (bits & F_ALPHA_TEST) {
        glEnable(GL_ALPHA_TEST);
        if (material->_alphaRef != _alphaRef) {
          _alphaRef = material->_alphaRef;
          glAlphaFunc(GL_GREATER, _alphaRef);
        }
      } else {
        glDisable(GL_ALPHA_TEST);
      }
    }
    if (changed & F_UNTEXTURED) {
      if (bits & F_UNTEXTURED)
        glDisable(GL_TEXTURE_2D);
      else
        glEnable(GL_TEXTURE_2D);
    }
    if (changed & F_MODE) {
      // The mode is bits 0x06 shifted down: 0 is opaque, 1 alpha blending, 2 additive, and any
      // other value takes the last branch below.
      const int32_t mode = (bits & F_MODE) >> 1;
      // Blending and depth writes switch only when crossing between opaque and a blended mode;
      // moving between two blended modes changes only the blend function.
      if ((_flagBits & F_MODE) == 0) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
      } else if (mode == 0) {
        glDisable(GL_BLEND);
        // Depth writes come back only if opaqueDepthWrite has not been cleared.
        glDepthMask(opaqueDepthWrite ? GL_TRUE : GL_FALSE);
      }
      // Additive drawing must not add the fog colour a second time.
      if (mode == 1) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (_fog) sendFogColour(_fog->_colour);
      } else if (mode == 2) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        if (_fog) sendFogColour(ePoint3(0, 0, 0));
      } else {
        if (_fog) sendFogColour(_fog->_colour);
        glBlendFunc(GL_ONE, GL_ZERO);
      }
    }
    // Stored only after every changed bit has been sent, so it mirrors what OpenGL now has.
    _flagBits = bits;
  }
  // This runs even when no flag changed, because two materials with equal flags can still carry
  // different states.
  setMaterialState(material ? material->_state.get() : nullptr);
  _material = material;
  _mapNumber = n;
}

void eDrawContext::setMaterialState(eMaterialState* state) {
  // States are compared by address; after a forget, the sentinel lets any state, null included,
  // through.
  if (state == _materialState) return;
  const bool wasLit = _lit;
  _materialState = state;
  _lit = state && state->_lit;
  const int32_t k = lightsSwitchedByState();
  if (state) {
    glMaterialfv(GL_FRONT, GL_SPECULAR, &state->_specular.x);
    glMaterialf(GL_FRONT, GL_SHININESS, state->_shininess);
    // Lights and ambient are sent only when the lighting switch flips; while lit, setAmbient keeps
    // the ambient current.
    if (state->_lit != wasLit) {
      for (int32_t i = 0; i < k; ++i) {
        if (state->_lit)
          glEnable(GL_LIGHT0 + i);
        else
          glDisable(GL_LIGHT0 + i);
      }
      const float none[4] = {0, 0, 0, 0};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, state->_lit ? &_ambient.x : none);
    }
  } else {
    const float black[4] = {0, 0, 0, 0};
    // With no state there is no highlight: black specular and zero shininess are sent whenever a
    // null state follows a different one.
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glMaterialf(GL_FRONT, GL_SHININESS, 0);
    if (wasLit) {
      for (int32_t i = 0; i < k; ++i) glDisable(GL_LIGHT0 + i);
      const float ambient[4] = {0, 0, 0, 1};
      glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    }
  }
}

void eDrawContext::setAmbient(const ePoint4& colour) {
  _ambient = colour;
  // Always stored; while unlit, the ambient is sent later, when setMaterialState switches lighting
  // on.
  if (isLit()) glLightModelfv(GL_LIGHT_MODEL_AMBIENT, &_ambient.x);
}

void eDrawContext::setTextureFlags(int32_t flags) {
  // Bit 1 clamps s and bit 2 clamps t, otherwise both repeat, and bit 4 picks linear over nearest
  // magnification; these parameters go to the texture object bound at the time.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, (flags & 1) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, (flags & 2) ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  const GLint magnify = (flags & 4) ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
  const bool noMipmaps = isDebugKeyOn('M') && !isDebugKeyOn('F');
  // Debug key 'M' without 'F' drops mipmapping, so minification uses the magnification filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, noMipmaps ? magnify : GL_LINEAR_MIPMAP_LINEAR);
  _textureFlags = flags;
}

void eDrawContext::setCullFace(GLenum face) {
  if (face == _cullFace) return;
  glCullFace(face);
  _cullFace = face;
}

void eDrawContext::enableDepthTest() {
  // Not cached: the enable is sent on every call.
  glEnable(GL_DEPTH_TEST);
  _depthTest = true;
}

void eDrawContext::disableDepthTest() {
  std::cout << " WARNING: depth test is disabled." << std::endl;
  std::clog << " WARNING: depth test is disabled." << std::endl;
  glDisable(GL_DEPTH_TEST);
  _depthTest = false;
}

void eDrawContext::invalidateTexture() {
  // The map number is reset too, so a repeat of the same material and map is not skipped and
  // rebinds its texture.
  _texture = noTextureYet();
  _mapNumber = -1;
}

void eDrawContext::forget(const eMaterial* material) {
  if (material != _material) return;
  _material = nullptr;
  _mapNumber = -1;
}

void eDrawContext::forget(const eMaterialState* state) {
  if (state == _materialState) _materialState = forgottenState();
}

void eDrawContext::forget(const eTexture* texture) {
  if (texture == _texture) _texture = noTextureYet();
}

// Pushes both matrices and leaves the modelview current; endOrtho2D pops the current matrix first,
// so the modelview must still be current when it is called.
void eDrawContext::beginOrtho2D(float left, float right, float bottom, float top) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(left, right, bottom, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void eDrawContext::endOrtho2D() {
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

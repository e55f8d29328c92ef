// The frame bracket, fog, the texture matrix and the debug views of the
// draw context.
#include <cmath>
#include <iostream>

#include "core/io/IndentStream.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/FogEnv.h"
#include "render/Observer.h"
#include "render/TexTransform.h"
#include "scene/DebugKeys.h"

bool fogMaximumChecked = false;
eIndentStream theFrameDump(std::clog);

void eDrawContext::beginFrame(eObserver* observer) {
  _stack.begin();
  _stack.reset();
  ++_frame;
  // Boxes that cross only side planes get this class from classifyBox, so each frame starts by
  // reporting them as intersecting.
  _frustumClass = VF_ISECT;
  _passMask = 0x30000000;
  setTexTransform(nullptr);
  setMaterial(nullptr, 0);
  _observer = observer;
  glDisable(GL_LIGHTING);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // With a null observer the projection stays identity.
  if (observer) observer->apply();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Both are cleared together, so no transform from the last frame is taken as already loaded.
  _transform = _loadedTransform = nullptr;
  setCullFace(GL_BACK);
  // Runs last, so the setMaterial call above is not counted in this frame's statistics.
  resetStatistics();
}

void eDrawContext::endFrame() {
  // Without an observer the culling tests return VF_ISECT, so tests made between frames cull
  // nothing.
  _observer = nullptr;
  _stack.end();
}

void eDrawContext::setFog(eFogEnv* fog) {
  if (fog == _fog) return;
  // Debug key 'f' records the fog but leaves OpenGL's fog untouched.
  if (isDebugKeyOn('f')) {
    _fog = fog;
    return;
  }
  if (fog) {
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_START, fog->_start);
    glFogf(GL_FOG_END, fog->_end);
    // Only the first non-null fog sent in a run is checked.
    if (!fogMaximumChecked) {
      fogMaximumChecked = true;
      if (fog->_maximum != 1) std::cout << "fogMax = " << fog->_maximum << " is only supported on PS2." << std::endl;
    }
    // Mode 2 is additive, and its fog colour is black, as in setMaterial.
    sendFogColour(((_flagBits & F_MODE) >> 1) == 2 ? ePoint3(0, 0, 0) : fog->_colour);
  } else {
    glDisable(GL_FOG);
  }
  _fog = fog;
}

void eDrawContext::setTexTransform(eTexTransform* transform) {
  if (transform == _texTransform) return;
  _texTransform = transform;
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  if (transform) {
    const float uOfs = transform->getUOfs(_animTime), vOfs = transform->getVOfs(_animTime);
    // Only the fractional part is used: a uOfs of 2.25 gives 0.25 and a vOfs of -0.25 gives 0.75.
    const float fu = uOfs - std::floor(uOfs), fv = vOfs - std::floor(vOfs);
    // OpenGL applies the last call first, so coordinates are offset and then scaled about (0.5,
    // 0.5); with no offset, a scale of 2 sends u = 0.75 to 1.
    glTranslatef(0.5f, 0.5f, 0.5f);
    glScalef(transform->getUScale(_animTime), transform->getVScale(_animTime), 1);
    glTranslatef(-0.5f, -0.5f, -0.5f);
    // The u offset scrolls the other way from v.
    glTranslatef(-fu, fv, 0);
  }
  // Leaves the modelview matrix current for the callers.
  glMatrixMode(GL_MODELVIEW);
}

void eDrawContext::showTextures() {
  // The pushed attributes bring back the blend state, depth test, culling, lighting and the bound
  // texture afterwards.
  glPushAttrib(GL_LIGHTING_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
  glDisable(GL_CULL_FACE);
  // The press count of 'T' picks the view: bit 4 turns on alpha blending, and bit 2 picks a 16 by
  // 12 grid instead of 8 by 6.
  const int level = getDebugKeyCount('T');
  if (level & 4) {
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
  } else {
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_BLEND);
  }
  glDisable(GL_DEPTH_TEST);
  // A 4 by 3 unit screen with y growing downward, so cells fill from the top-left, row by row.
  beginOrtho2D(0, 4, 3, 0);
  const int columns = (level & 2) ? 16 : 8, rows = (level & 2) ? 12 : 6;
  const float width = 4.0f / float(columns), height = 3.0f / float(rows);
  int cell = 0;
  // Names 1 to 299 are probed; cells beyond the grid's capacity fall below the screen.
  for (GLuint name = 1; name < 300; ++name) {
    if (!glIsTexture(name)) continue;
    const float x = width * float(cell % columns), y = height * float(cell / columns);
    ++cell;
    glBindTexture(GL_TEXTURE_2D, name);
    glEnable(GL_TEXTURE_2D);
    glColor3f(1, 1, 1);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 0);
    glVertex2f(x, y);
    glTexCoord2f(1, 0);
    glVertex2f(x + width, y);
    glTexCoord2f(0, 1);
    glVertex2f(x, y + height);
    glTexCoord2f(1, 1);
    glVertex2f(x + width, y + height);
    glEnd();
  }
  endOrtho2D();
  glPopAttrib();
}

void eDrawContext::printStatistics() {
  // The "mtl chgs" column prints every setMaterial call, and "active mtl chgs" prints those that
  // got past its early return.
  drawScreenTextf(300, 40, " - %4i visible objects,  %4i texture binds, %4i mtl chgs, %i active mtl chgs, ",
                  _visibleObjects, textureBindCount, _materialCalls, _materialChanges);
  drawScreenTextf(300, 60, " - %i loadXforms, %i multXforms, %i multi load xforms", loadXforms, multXforms,
                  multiLoadXforms);
  drawScreenTextf(300, 80, " - %i traversed environments of %i total, %i lights, %i fogs", environmentsTraversed,
                  liveEnvironments, lightsSetUp, fogsApplied);
}

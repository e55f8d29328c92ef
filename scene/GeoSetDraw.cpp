// Drawing of geometry sets: client arrays, display lists, environment
// mapping and the modifier hook.
#include <GL/gl.h>

#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"

// A set without vertices draws nothing, and binds no arrays or list.
void eGeoSet::draw(eDrawContext& context, int32_t i) {
  if (_vertexCount == 0) return;
  // The compiled lists hold one list per texture set, and always at least one.
  const int32_t lists = _texSetCount > 1 ? _texSetCount : 1;
  bool useList = hasListFor(i);
  // Environment coordinates are recomputed on every draw and written into the arrays, while a list
  // holds the coordinates baked in when it was compiled. Such a pass must therefore be drawn from
  // the arrays.
  if (isEnvMapped(i)) {
    computeEnvMapTexCoords(context, i);
    useList = false;
  }
  // Debug colouring is on when the A key's press count leaves 3 modulo 4, that is after 3, 7, 11
  // and so on presses.
  const bool debugColouring = getDebugKeyCount('A') % 4 == 3;
  if (debugColouring) {
    // Lighting and texture state are saved, so that the pop after drawing restores them however
    // the arrays changed them.
    glPushAttrib(GL_LIGHTING_BIT | GL_TEXTURE_BIT);
    glDisable(GL_LIGHTING);
    useList = false;
  }
  if (useList)
    glCallList(_listBase + i + lists * _activeBuffer);
  else
    drawArrays(i, debugColouring);
  if (debugColouring) glPopAttrib();
}

void eGeoSet::drawArrays(int32_t i, bool debugColouring) {
  const eGeoArray<ePoint4>* p = positions();
  if (!p || _vertexCount == 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, p->data);
  if (i < _texSetCount && i < kMaxTexSets && _texCoords[i]) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, _texCoords[i]->data);
  }
  if (const eGeoArray<ePoint4>* n = normals()) {
    glEnableClientState(GL_NORMAL_ARRAY);
    // Normals are stored as four-float points. A stride of 16 bytes makes GL read the first three
    // floats of each element.
    glNormalPointer(GL_FLOAT, 16, n->data);
  }
  if (!debugColouring && _colors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, _colors->data);
  }
  if (_stripLengths) {
    int32_t offset = 0;
    for (int32_t s = 0; s < _stripLengths->count; ++s) {
      const int32_t n = _stripLengths->data[s];
      if (debugColouring) {
        // Each strip gets its own colour. For strip 2, c is 80, giving the components 80, 120 and
        // 160 over 255. The hue cycles every 32 strips, as 40 times 32 is a multiple of 256.
        const int32_t c = (40 * s) % 256;
        glColor3f(c / 255.0f, ((c + 40) % 256) / 255.0f, ((c + 80) % 256) / 255.0f);
      }
      if (_indices)
        glDrawElements(GL_TRIANGLE_STRIP, n, GL_UNSIGNED_SHORT, _indices->data + offset);
      else
        glDrawArrays(GL_TRIANGLE_STRIP, offset, n);
      // The offset advances through index entries or through vertices, because strips are stored
      // back to back in either layout.
      offset += n;
    }
  } else if (_indices) {
    glDrawElements(GL_TRIANGLES, _indices->count, GL_UNSIGNED_SHORT, _indices->data);
  } else {
    glDrawArrays(GL_TRIANGLES, 0, _vertexCount);
  }
  // Every client state is switched off afterwards, so later draws cannot read this set's array
  // pointers.
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void eGeoSet::compileDisplayList(eTriMesh* mesh) {
  // Compiling happens once. A set that already has lists keeps them until deleteDisplayLists
  // clears _listBase.
  if (_listBase) return;
  if (_modifier) _modifier->beforeCompile(this);
  eMaterial* material = mesh->getMaterial();
  // With three or more references and no modifier, the set is marked shared, and the mesh's
  // material takes the mesh path as its name.
  if (refCount() >= 3 && !_modifier) {
    _flags |= SHARED;
    if (material) material->_name = mesh->getPath();
  }
  const int32_t n = _texSetCount > 1 ? _texSetCount : 1;
  // Sets flagged as modified get no lists, because their vertices change from frame to frame. The
  // modifier's hooks still run before and after.
  if (!(_flags & HAS_MODIFIER)) {
    const uint32_t base = glGenLists(n);
    for (int32_t i = 0; i < n; ++i) {
      // The pass's material is applied before recording, so that drawArrays records the right
      // state into each list.
      if (theDrawContext) theDrawContext->setMaterial(material, i);
      glNewList(base + i, GL_COMPILE);
      drawArrays(i, false);
      glEndList();
    }
    _listBase = base;
  }
  if (_modifier) _modifier->afterCompile(this);
}

void eGeoSet::deleteDisplayLists() {
  if (!_listBase) return;
  // The count uses the same formula as compileDisplayList, so it depends on _texSetCount at the
  // time of the call.
  glDeleteLists(_listBase, _texSetCount > 1 ? _texSetCount : 1);
  _listBase = 0;
}

void eGeoSet::applyModifier(eDrawContext&) {
  if (_modifier) _modifier->apply(this);
}

// Sphere mapping on the CPU: the normal turned into eye space picks the
// texel, so the set's lists cannot be used for this pass.
void eGeoSet::computeEnvMapTexCoords(eDrawContext& context, int32_t i) {
  const eGeoArray<ePoint4>* n = normals();
  eGeoArray<ePoint2>* tc = _texCoords[i];
  if (!n || !tc) return;
  eQuat toEye = context.getTransform() ? context.getTransform()->getWorld().rotation : eQuat::identity();
  if (context._observer) toEye = toEye.mulConjugate(context._observer->getWorld().rotation);
  // The loop runs to the smallest of the vertex count and the two array lengths.
  const int32_t count = _vertexCount < n->count && _vertexCount < tc->count ? _vertexCount
                        : n->count < tc->count                               ? n->count
                                                                             : tc->count;
  for (int32_t v = 0; v < count; ++v) {
    const ePoint3 r = toEye.rotate(n->data[v].xyz());
    // Scales the eye-space x and y from the range minus 1 to 1 into 0.01 to 0.99, which keeps the
    // lookup just inside the texture's edges.
    tc->data[v] = ePoint2(0.49f * r.x + 0.5f, 0.49f * r.y + 0.5f);
  }
}

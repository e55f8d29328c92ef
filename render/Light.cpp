/*
 * Every light starts in the debug pass, its record adds three colours after the node's, and apply
 * sends those colours to one OpenGL light slot.
 */
#include "render/Light.h"

#include <GL/gl.h>

#include <ostream>

#include "core/io/Archive.h"
#include "core/math/MathText.h"

E_DEFINE_CLASS(eLight, "eLight", 0x03454500, &eNode::typeInfo, abstract, eNode::dispatcher)

eLight::eLight() { _flags |= NF_PASS3; }

eLight::eLight(const eString& name, eGroup* parent) : eNode(name, parent) { _flags |= NF_PASS3; }

eLight::eLight(const eLight& source, eCloner& cloner)
    : eNode(source, cloner), _diffuse(source._diffuse), _ambient(source._ambient), _specular(source._specular) {}

void eLight::serialize(eArchive& ar) {
  eNode::serialize(ar);
  // Records before 47 get both opaque passes, but for any version under 121 the step below
  // replaces them with the debug pass.
  if (ar.isLoading() && ar.version() < 47) _flags |= NF_PASS1 | NF_PASS2;
  ar.serialize(_diffuse);
  ar.serialize(_ambient);
  ar.serialize(_specular);
  // Older records drew lights in the opaque passes; they belong to the debug pass.
  if (ar.isLoading() && ar.version() < 121) _flags = (_flags & ~(NF_PASS1 | NF_PASS2)) | NF_PASS3;
}

void eLight::dump(std::ostream& os, int32_t indent) {
  eNode::dump(os, indent);
  os << "ambient:  " << _ambient << "\n";
  os << "diffuse:  " << _diffuse << "\n";
  os << "specular: " << _specular << "\n";
}

void eLight::apply(eDrawContext&, int32_t slot) {
  // Copies are scaled so the stored colours stay unchanged; with alpha control at alpha 0.5, a
  // diffuse of (1, 1, 1, 1) is sent scaled by 0.5.
  ePoint4 diffuse = _diffuse, ambient = _ambient, specular = _specular;
  if (_alphaCtrl) {
    diffuse *= _alpha;
    ambient *= _alpha;
    specular *= _alpha;
  }
  const GLenum light = GL_LIGHT0 + GLenum(slot);
  glLightfv(light, GL_DIFFUSE, &diffuse.x);
  glLightfv(light, GL_AMBIENT, &ambient.x);
  glLightfv(light, GL_SPECULAR, &specular.x);
}

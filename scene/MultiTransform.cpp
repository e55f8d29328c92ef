/*
 * Draws one group's children many times, once per instance, from an array of 4×4 matrices whose
 * element 3 holds a colour word and not a matrix value. The setters edit that array; computeBound
 * turns the children's own bound into one sphere per instance, and then one sphere over all of
 * them. innerDraw uses the children's bound to cull each instance once before drawing the subtree
 * under that instance's matrix and colour. prepare is called after the instances are filled: it
 * strips colour from the meshes below and stores the bound as static. The static flag "-nomx"
 * turns all drawing off.
 */
#include "scene/MultiTransform.h"

#include <cmath>
#include <cstring>

#include "core/io/Archive.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/TriMesh.h"
#include "scene/XRef.h"

E_DEFINE_CLASS(eMultiTransform, "eMultiTransform", 0x81128112, &eGroup::typeInfo, plain,
               eMultiTransform::dispatcher)

bool eMultiTransform::noMX = false;

int32_t eMultiTransform::dispatcher(eObject* object, eMsg* message) {
  // Only a parseOption whose argument is the string "-nomx" is taken here; it sets the shared flag
  // and answers 1. Every other message, including other options, goes to the group's handler.
  if (message->is("parseOption")) {
    const eRefMsg* option = eKindCast<eRefMsg>(message);
    const eString2* text = option ? eKindCast<eString2>(option->_arg.get()) : nullptr;
    if (text && text->_value.equalsText("-nomx")) {
      noMX = true;
      return 1;
    }
  }
  return eGroup::dispatcher(object, message);
}

eMultiTransform::eMultiTransform(const eMultiTransform& source, eCloner& cloner)
    : eGroup(source, cloner),
      _instances(source._instances),
      _instanceSphere(source._instanceSphere),
      _maxBones(source._maxBones) {}

eObject* eMultiTransform::clone(eCloner& cloner) { return new eMultiTransform(*this, cloner); }

// A negative count is treated as 0. The same count returns at once, so the bound is not dirtied.
// Surplus instances are removed from the end.
void eMultiTransform::setInstanceCount(int32_t n) {
  if (n < 0) n = 0;
  if (n == _instances.count) return;
  while (_instances.count > n) _instances.remove(_instances.count - 1);
  while (_instances.count < n) _instances.append(eMatrix4::identityMatrix());
  markBoundDirty();
}

void eMultiTransform::setInstanceMatrix(int32_t i, const eMatrix4& matrix) {
  // The colour word is overwritten too, because all 16 elements are copied.
  markBoundDirty();
  _instances[i] = matrix;
}

// The bound is not dirtied here: instanceMatrix zeroes element 3 before any bound or draw math
// reads it.
void eMultiTransform::setInstanceColor(int32_t i, uint32_t colour) {
  std::memcpy(&_instances[i].m[3], &colour, 4);
}

uint32_t eMultiTransform::getInstanceColor(int32_t i) const {
  uint32_t colour;
  std::memcpy(&colour, &_instances[i].m[3], 4);
  return colour;
}

eMatrix4 eMultiTransform::instanceMatrix(int32_t i, float* scale) const {
  eMatrix4 m = _instances[i];
  m.m[3] = 0;
  *scale = std::sqrt(m.m[0] * m.m[0] + m.m[1] * m.m[1] + m.m[2] * m.m[2]);
  return m;
}

void eMultiTransform::serialize(eArchive& ar) {
  eGroup::serialize(ar);
  int32_t n = _instances.count;
  ar.serialize(n);
  if (ar.isLoading()) {
    // Each instance takes 64 bytes in the archive: 16 four-byte elements, written as one raw
    // block.
    ar.checkCount(n, 64);
    _instances.clear();
    _instances.appendRepeated(eMatrix4(), n);
  }
  // The colour element keeps its bytes: it is moved as raw data.
  if (n > 0) ar.serializeBytes(_instances.items, 64 * n);
  ar.serialize(_instanceSphere.centre);
  ar.serialize(_instanceSphere.radius);
  ar.serialize(_maxBones);
}

void eMultiTransform::computeBound() {
  // After this call, _sphere holds the children's bound in the instance's own space. An empty
  // bound (negative radius) returns here and leaves _instanceSphere as it was.
  eGroup::computeBound();
  if (_sphere.radius < 0) return;
  _instanceSphere = _sphere;
  const int32_t n = _instances.count;
  TArray<eSphere> spheres(n);
  // min lies above max, so the box starts out empty. With no instances the box is never grown, and
  // the result is centre (0.5,0,0) with radius -1, an empty bound.
  eBox3 box{{1, 0, 0}, {0, 0, 0}};
  for (int32_t i = 0; i < n; ++i) {
    float s;
    const eMatrix4 m = instanceMatrix(i, &s);
    // Each instance gets the shared sphere's centre moved by its matrix and its radius times the
    // instance's scale.
    spheres.append({m.transformPoint(_instanceSphere.centre), _instanceSphere.radius * s});
    box.mergeSphere(spheres[i]);
  }
  // The final sphere starts at the centre of the box around all instance spheres, with no radius,
  // and grows as each instance sphere is merged in.
  _sphere = {(box.min + box.max) * 0.5f, -1};
  for (const eSphere& s : spheres) _sphere.merge(s);
}

void eMultiTransform::innerDraw(eDrawContext& context) {
  // With the flag set, nothing is drawn, not even the debug shapes.
  if (noMX) return;
  if (childCount() == 0) {
    eGroup::innerDraw(context);
    return;
  }
  // Inside an environment the instances are drawn unlit, in their colour.
  const bool unlit = context.getEnvironment() != nullptr;
  // The flag is kept so lighting is turned back on only if this call turned it off.
  if (unlit) glDisable(GL_LIGHTING);
  context.loadTransform();
  for (int32_t i = 0; i < _instances.count; ++i) {
    float s;
    const eMatrix4 m = instanceMatrix(i, &s);
    const uint32_t colour = getInstanceColor(i);
    context._stack.push();
    context._stack.multiply(m, s);
    // The test uses the shared sphere under this instance's matrix, so it costs one test per
    // instance whatever the subtree holds.
    if (context.classifySphere(_instanceSphere) != VF_OUTSIDE) {
      // The instance is culled once; its children skip their own tests.
      const int32_t saved = context._frustumClass;
      // eGroup::innerDraw draws a child without a frustum test when this class is VF_INSIDE.
      context._frustumClass = VF_INSIDE;
      glLoadMatrixf(context._stack.top());
      if (isDebugKeyOn('g')) drawAxes(50);
      uint8_t rgb[4];
      std::memcpy(rgb, &colour, 4);
      // Only the first three bytes in memory order are used, as red, green and blue.
      glColor3ubv(rgb);
      eGroup::innerDraw(context);
      context._frustumClass = saved;
      // The GL matrix was loaded directly, so the context's transform is marked invalid before the
      // next draw.
      context.invalidateTransform();
    }
    context._stack.pop();
  }
  if (unlit) glEnable(GL_LIGHTING);
}

namespace {
template <class F>
void forEachMesh(eNode* node, F&& f) {
  // A node that is both a mesh and a group gets both the call and the walk into its children.
  if (eTriMesh* mesh = eKindCast<eTriMesh>(node)) f(mesh);
  if (eGroup* group = eKindCast<eGroup>(node))
    for (int32_t i = 0; i < group->childCount(); ++i) forEachMesh(group->childAt(i), f);
}
}  // namespace

void eMultiTransform::prepare() {
  _maxBones = findMaxBonesInSkinning(this);
  // The instance colour must show: meshes below neither set their material
  // colour nor carry vertex colours.
  forEachMesh(this, [](eTriMesh* mesh) { mesh->setNoMaterialColor(); });
  forEachMesh(this, [](eTriMesh* mesh) {
    if (eGeoSet* set = mesh->getGeoSet()) set->setColors(nullptr);
  });
  // markBoundDirty stops at a node that is already static, so the flag is cleared first to make
  // the next getBoundSphere recompute.
  if (_flags & NF_STATIC_BOUND) {
    setStaticBound(false);
    markBoundDirty();
  }
  const eSphere bound = getBoundSphere();
  // From here on, the bound computed just above is kept, and markBoundDirty stops at this node.
  setStaticBound(true);
  setBoundSphere(bound);
}

#pragma once
// A group whose children are drawn many times (eMultiTransform; "-nomx" through
// "parseOption"), once per instance, each instance placed by its own matrix and
// tinted by its own colour (in element 3 of each matrix). Level preparation
// turns many proxies of one shared object into one of these.
#include "core/lang/TArray.h"
#include "core/math/Box3.h"
#include "core/math/Matrix4.h"
#include "scene/Group.h"

class eDrawContext;

class eMultiTransform : public eGroup {
  E_DECLARE_CLASS(eMultiTransform);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);
  // Set by the option "-nomx": no multi-transform draws.
  static bool noMX;

  // Element 3 of each matrix (0 in an affine matrix) holds the instance's
  // colour word, red, green and blue in memory order; it is read as 0.
  TArray<eMatrix4> _instances;
  // The children's bound in an instance's own space.
  eSphere _instanceSphere{{0, 0, 0}, -1};
  int32_t _maxBones = 20;

  eMultiTransform() = default;
  eMultiTransform(const eMultiTransform& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void innerDraw(eDrawContext& context) override;
  void computeBound() override;

  // New instances are identity matrices with colour 0 (black).
  void setInstanceCount(int32_t n);
  // Copies all 16 elements: set the colour afterwards.
  void setInstanceMatrix(int32_t i, const eMatrix4& matrix);
  void setInstanceColor(int32_t i, uint32_t colour);
  uint32_t getInstanceColor(int32_t i) const;
  // Once the instances are filled: untinted, colourless children and a
  // static bound.
  void prepare();

 private:
  // Instance i as a matrix (colour element 0) and its uniform scale.
  eMatrix4 instanceMatrix(int32_t i, float* scale) const;
};

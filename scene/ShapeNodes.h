#pragma once
// Collision shapes in the node tree: a vertical cylinder, a sphere and a set
// of line segments. They sit in the debug pass and draw only while the debug
// key 'w' is on.
#include "core/lang/GeoArray.h"
#include "scene/Geometry.h"

class eCylNode : public eGeometry {
  E_DECLARE_CLASS(eCylNode);

 public:
  // Stands on the node's origin and rises along +Z.
  float _radius = 0;
  float _height = 0;

  eCylNode();
  eCylNode(const eCylNode& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  void innerDraw(eDrawContext& context) override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  const eBox3& computeBox() override;
  // A plain exchange: the node stays in the debug pass.
  void setMaterial(eMaterial* material) override { _material = material; }
};

class eSphNode : public eGeometry {
  E_DECLARE_CLASS(eSphNode);

 public:
  float _radius = 0;

  eSphNode();
  eSphNode(const eSphNode& source, eCloner& cloner);

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  void innerDraw(eDrawContext& context) override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  const eBox3& computeBox() override;
  void setMaterial(eMaterial* material) override { _material = material; }
};

class eGeoEdge : public eGeometry {
  E_DECLARE_CLASS(eGeoEdge);

 public:
  // Points 2k and 2k + 1 are the ends of segment k.
  eRef<eGeoArray<ePoint4>> _points;

  eGeoEdge();
  eGeoEdge(const eGeoEdge& source, eCloner& cloner);
  ~eGeoEdge() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void innerDraw(eDrawContext& context) override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  const eBox3& computeBox() override;
};

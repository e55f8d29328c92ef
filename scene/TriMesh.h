#pragma once
// The node that draws level geometry, characters and meshes built in code
// (eTriMesh): one geometry set, drawn once per material map, a pass each (once
// without a material or texture coordinates).
#include "scene/GeoSet.h"
#include "scene/Geometry.h"

class eTriMesh : public eGeometry {
  E_DECLARE_CLASS(eTriMesh);

 public:
  enum : uint32_t { NF_HIDDEN = 0x10000, NF_NO_MATERIAL_COLOR = 0x40000 };
  static int32_t IC;  // live meshes

  eTriMesh();
  // A mesh built in code: it collides from the start, with a collision box of
  // the given bounds.
  eTriMesh(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box);
  eTriMesh(const eTriMesh& source, eCloner& cloner);
  ~eTriMesh() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  void innerDraw(eDrawContext& context) override;
  eString describe() override;
  int32_t accept(eNodeVisitor* visitor) override;
  void computeBound() override;
  void buildDisplayLists() override;
  void releaseDisplayLists() override {}
  const eBox3& computeBox() override;

  virtual int32_t getMemorySize();
  virtual bool isTriMesh() { return true; }
  // The real drawing, once the mesh is known to be in view.
  virtual void draw(eDrawContext& context);
  // Bakes the world transform of the nearest ancestor transform into the set.
  virtual void transformToWorld();
  virtual void deindex();
  virtual void stripify();
  virtual void releaseGeoSet() { _set = nullptr; }

  void setHidden(bool on);
  // Hides a mesh whose first map's bitmap name contains "invisible" (loading does this).
  void hideIfInvisible();
  void setNoMaterialColor() { _flags |= NF_NO_MATERIAL_COLOR; }
  eGeoSet* getGeoSet() const { return _set; }
  void setGeoSet(eGeoSet* set) { _set = set; }

  eRef<eGeoSet> _set;
};

#pragma once
// The volume sensors' query: a volume query with find-all on whose owner
// tells destroyable geometry it met to "destroy" itself. Only meshes marked
// destroyable are tested at all (others get neither a test nor a touch
// report); cylinder nodes are all tested, and only destroyable ones are told.
#include <cstdint>

#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"

template <class Query>
class eDestroyingQuery : public Query {
 public:
  template <class... Shape>
  explicit eDestroyingQuery(eNode* owner, Shape... shape) : Query(shape...) {
    this->_findAll = 1;
    this->setOwner(owner);
  }

  int32_t visitTriMesh(eTriMesh* mesh) override {
    if (!destroyable(mesh)) return 0;
    return visitAndDestroy(mesh, [&] { return Query::visitTriMesh(mesh); });
  }
  int32_t visitCylNode(eCylNode* node) override {
    if (!destroyable(node)) return Query::visitCylNode(node);
    return visitAndDestroy(node, [&] { return Query::visitCylNode(node); });
  }

 private:
  static bool destroyable(const eGeometry* geometry) {
    const eMaterial* material = geometry->getMaterial();
    return material && (material->_surface.pp & PP_DESTROYABLE);
  }
  // The base visit with the hit flag of this node alone (an earlier hit of
  // the same collider is kept for the collider's own report); a hit node is
  // told, held until the visit is over since "destroy" may let it go.
  template <class Visit>
  int32_t visitAndDestroy(eNode* node, Visit visit) {
    eRef<eNode> keep = node;
    const bool earlierHit = this->_hitNow;
    this->_hitNow = false;
    const int32_t answer = visit();
    const bool hit = this->_hitNow;
    this->_hitNow = earlierHit || hit;
    if (hit && this->_owner) {
      eRef<eMsg> destroy = new eMsg(eString("destroy"));
      this->_owner->send(node, destroy);
    }
    return answer;
  }
};

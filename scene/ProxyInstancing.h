#pragma once
// Proxy instancing (convertProxiesToMX, ConvertProxyToPX_OCC): in a raw level,
// the loaded proxies of each file listed in "objects/px_simple_occ.TXT" are
// merged, group by group, into one eMultiTransform "MX-<file>/<n>" that draws a
// single copy of the object once per instance, each instance shaded grey by the
// ground it stands on (triangleColour).
#include <cstdint>

#include "core/math/Point.h"
#include "scene/TraverseAction.h"

class eALBox;
class eGroup;
class eNode;

// The colour word of the mesh's vertex colours at p inside triangle t (as a
// trace reports it), shaded; white when the mesh has no vertex colours.
uint32_t triangleColour(eNode* mesh, int32_t t, const ePoint3& p);

// Merges, group by group, the loaded proxies of one file into a
// multi-transform "MX-<file>/<n>" at the first proxy's place.
class ConvertProxyToPX_OCC : public eTraverseAction {
 public:
  ConvertProxyToPX_OCC(const char* fileName, eALBox* queryBox) : _fileName(fileName), _queryBox(queryBox) {}
  virtual ~ConvertProxyToPX_OCC() = default;

  int32_t action(eNode* node) override;
  // The shade of the ground (or, failing that, the ceiling) under p; white
  // when the trace finds neither.
  uint32_t sampleGroundColour(const ePoint3& p, eNode* proxy);

  const char* _fileName;
  bool _newlinePrinted = false;
  int32_t _groupCount = 0;
  eALBox* _queryBox;  // not owned
  int32_t _converted = 0;
};

void convertProxyToPX_OCC(eGroup* group, eALBox* queryBox, const char* fileName);
void convertProxiesToMX(eNode* scene);

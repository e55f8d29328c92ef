/*
 * Writes a readable dump of a triangle mesh: its path, then for a geometry set its modifier type,
 * counts, set type and every present texture coordinate and position array, between rule lines.
 */
#include "scene/MeshDump.h"

#include <ostream>
#include <sstream>

#include "core/io/FileUtil.h"
#include "core/lang/GeoArray.h"
#include "core/math/MathText.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"

namespace {

const char kRule[] = " // ---------------------------------------------------------------";

template <class T>
void dumpList(std::ostream& os, const eGeoArray<T>& list) {
  os << list.count << " items" << std::endl;
  for (int32_t i = 0; i < list.count; ++i) os << "#" << i << ": " << list.data[i] << std::endl;
}

}  // namespace

void dumpMeshToFile(const char* fileName, eTriMesh* mesh, const char* label) {
  // The whole dump is built in memory first and written by a single writeFile call.
  std::ostringstream os;
  dumpMesh(os, mesh, label);
  const std::string text = os.str();
  writeFile(fileName, text.data(), int32_t(text.size()));
}

void dumpMesh(std::ostream& os, eTriMesh* mesh, const char* label) {
  os << std::endl << std::endl;
  if (label) os << label << ": ";
  os << mesh->getPath() << std::endl;
  if (mesh->getGeoSet()) dumpGeoSet(os, mesh->getGeoSet());
}

void dumpGeoSet(std::ostream& os, eGeoSet* set) {
  os << kRule << std::endl;
  if (set->_modifier) os << "has " << set->_modifier->getTypeInfo()->name << " mod." << std::endl;
  os << set->_vertexCount << " verts" << std::endl;
  os << set->getTriangleCount() << " tris" << std::endl;
  if (set->_stripLengths) {
    // Strip lengths select strip over triangle sets, and an index array selects indexed over
    // linear: a set with both prints IndexedStripSet.
    os << (set->_indices ? "type: IndexedStripSet" : "type: LinearStripSet") << " - sla: ";
    dumpList(os, *set->_stripLengths);
  } else {
    os << (set->_indices ? "type: IndexedTriSet" : "type: LinearTriSet") << std::endl;
  }
  for (int32_t i = 0; i < eGeoSet::kMaxTexSets; ++i) {
    if (!set->_texCoords[i]) continue;
    os << " - texcoord array #" << i << ": ";
    dumpList(os, *set->_texCoords[i]);
  }
  if (set->positions()) {
    os << " - point array: ";
    dumpList(os, *set->positions());
  }
  os << std::endl << kRule << std::endl;
}

#pragma once
// Text dumps of meshes and their geometry sets, for debugging.
//
// dumpMeshToFile writes through writeFile.
#include <iosfwd>

class eGeoSet;
class eTriMesh;

// Writes the dump to a new file through the engine's file writer.
void dumpMeshToFile(const char* fileName, eTriMesh* mesh, const char* label);
void dumpMesh(std::ostream& os, eTriMesh* mesh, const char* label);
void dumpGeoSet(std::ostream& os, eGeoSet* set);

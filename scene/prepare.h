#pragma once
// Preparing subtrees for drawing (prepareForDrawing: vertex colours,
// uploadTextures, dlistScene) and reworking their triangle meshes (stripify,
// destripify, deindexGeometry, setupLightEnableOnGeoSets, vertex colours,
// removeCompositeMaterialMaps).
#include <cstdint>

class eGroup;
class eNode;
struct ePoint4;

// Vertex colours, texture upload and display lists, for a subtree that is
// newly loaded or built.
void prepareForDrawing(eNode* root);
// Gives meshes without vertex colours one colour array: the diffuse colour of
// their material state, else their own colour word. The colour and the flag
// do not take part.
void convertOverallColorToPerVertexColor(eNode* root, const ePoint4& colour, bool);
void uploadTextures(eNode* root);
void dlistScene(eNode* root);

void stripify(eGroup* root);
void destripify(eNode* root);
void deindexGeometry(eNode* root);
// A mesh is lit when the nearest environment above it has lights.
void setupLightEnableOnGeoSets(eNode* root);
void setConstantVertexColors(eNode* root, const ePoint4& colour);
void setWhiteVertexColors(eNode* root);
// At most n maps per material, and no more texture-coordinate sets than maps.
void removeCompositeMaterialMaps(eNode* root, int32_t n);

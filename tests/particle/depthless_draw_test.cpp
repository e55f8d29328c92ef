// The depthless group on screen: drawn first, far beyond the observer's own
// far plane, under a near opaque quad: the quad covers it, it fills the rest,
// leaves the depth buffer clear and puts the depth state back.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "particle/Depthless.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/prepare.h"
#include "tests/support/gl/GlWindow.h"

namespace {

eMaterial* depthlessColour(const ePoint4& colour) {
  eMaterial* m = new eMaterial(nullptr);
  m->_state = new eMaterialState;
  m->_state->setLighting(false);
  m->_state->_emissive = m->_state->_diffuse = colour;
  m->setMapCount(1);
  m->_flags |= eDrawContext::F_TWO_SIDED;
  return m;
}

float depthAt(int x, int y) {
  float depth = 0;
  glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  return depth;
}

TEST(DepthlessDrawTest, ASkyBeyondTheFarPlaneDrawsBehindANearQuadAndLeavesNoDepth) {
  glwin::begin();
  eScene* previous = eScene::getCurrent();
  eDrawContext* savedContext = theDrawContext;
  {
    eRef<eDrawContext> context = new eDrawContext;
    theDrawContext = context;
    eRef<eScene> scene = new eScene;
    eRef<eObserver> observer = new eObserver;
    observer->setNearFar(10, 1000);
    observer->setAngles(0, 0);  // looking along +y

    // The sky: a red wall 5000 ahead, beyond the observer's far plane.
    eRef<eMaterial> red = depthlessColour(ePoint4(1, 0, 0, 1)), green = depthlessColour(ePoint4(0, 1, 0, 1));
    eDepthless* group = new eDepthless(20000);
    scene->attachChild(group, 0);
    eTransform* wall = new eTransform(eString("wall"), group);
    wall->_local.position = ePoint3(0, 5000, 0);
    eTriMesh* dome = new egeo::Plane(eString("sky"), wall, red, 20000, 20000, false, 1, 1);
    // As the sky manager leaves a sky mesh: boxed to straddle every plane.
    dome->setBox(eBox3{{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}});
    dome->_flags |= NF_BOX_FIXED;
    // A green quad 100 ahead over the middle of the view.
    eTransform* near = new eTransform(eString("near"), scene);
    near->_local.position = ePoint3(0, 100, 0);
    new egeo::Plane(eString("quad"), near, green, 20, 20, false, 1, 1);
    // Culling is not what is shown here.
    for (eNode* node : {static_cast<eNode*>(group), static_cast<eNode*>(wall), wall->childAt(0),
                        static_cast<eNode*>(near), near->childAt(0)})
      node->_flags |= NF_NO_VFC;
    scene->update(1, 1);
    prepareForDrawing(scene);
    opaqueDepthWrite = true;

    scene->draw(*context, observer);
    EXPECT_EQ(0x00FF00u, glwin::centre()) << "the near quad covers the sky";
    EXPECT_EQ(0xFF0000u, glwin::pixel(2, 2)) << "the sky fills the rest";
    EXPECT_EQ(1.0f, depthAt(2, 2)) << "the sky wrote no depth";
    EXPECT_LT(depthAt(glwin::kSize / 2, glwin::kSize / 2), 1.0f);
    GLint function = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &function);
    EXPECT_EQ(GL_LEQUAL, function);
    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_TRUE(writes);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(opaqueDepthWrite);
    EXPECT_EQ(1000, observer->_far) << "the observer's own far distance is back";
    EXPECT_EQ(10, observer->_near);
  }
  theDrawContext = savedContext;
  eScene::setCurrent(previous);
}

}  // namespace

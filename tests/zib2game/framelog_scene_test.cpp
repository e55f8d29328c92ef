// The frame log's index of the scene finds by name and by kind the node the
// scene's own searches find: the first in traversal order, however deep.
#include <gtest/gtest.h>

#include "scene/Scene.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "scene/actions.h"
#include "zib2/FrameLogScene.h"

TEST(FrameLogSceneTest, EachLookupFindsTheFirstNodeInTraversalOrder) {
  eRef<eScene> scene = new eScene;
  // a { door (transform), door (group), post }, door (group), post,
  // lamp (transform) { a }
  eGroup* a = new eGroup(eString("a"), scene);
  eTransform* firstDoor = new eTransform(eString("door"), a);
  new eGroup(eString("door"), a);
  eCylNode* firstPost = new eCylNode;
  a->attachChild(firstPost, -1);
  new eGroup(eString("door"), scene);
  scene->attachChild(new eCylNode, -1);
  eTransform* lamp = new eTransform(eString("lamp"), scene);
  new eGroup(eString("a"), lamp);

  const FrameLogScene index(scene.get());
  ASSERT_TRUE(index);
  const struct {
    const char* name;
    eNode* first;
  } rows[] = {{"door", firstDoor}, {"a", a}, {"lamp", lamp}, {"none", nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.first, index.named(row.name));
    EXPECT_EQ(findNode(scene.get(), eString(row.name)), index.named(row.name)) << "as the scene's search";
  }
  EXPECT_EQ(lamp, index.named<eTransform>("lamp"));
  EXPECT_EQ(nullptr, index.named<eTransform>("a")) << "the first a is no transform";
  EXPECT_EQ(firstPost, index.ofKind(&eCylNode::typeInfo));
  EXPECT_EQ(findNode(scene.get(), &eCylNode::typeInfo), index.ofKind(&eCylNode::typeInfo));
  EXPECT_EQ(findNode(scene.get(), &eTransform::typeInfo), index.ofKind(&eTransform::typeInfo));

  const FrameLogScene none(nullptr);
  EXPECT_FALSE(none);
  EXPECT_EQ(nullptr, none.named("door"));
  EXPECT_EQ(nullptr, none.ofKind(&eCylNode::typeInfo));
}

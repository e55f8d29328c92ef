/*
 * Tests the ePathCamCtrl archive. It saves at version 123 and 124, where only 124 writes the
 * height and the two extension flags. It round-trips a scene so that the controller names its
 * camera and the scene's spline node again. It also writes the short state record, which holds the
 * path position and a zero, and reads it back without changing the target.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/io/Archive.h"
#include "tests/game/camera/pathcam_fixture.h"
#include "tests/support/archive_bytes.h"

namespace {

class PathCamArchiveTest : public PathCamTest {
 protected:
  // Every archived field away from its default.
  void setFields(ePathCamCtrl* ctrl) {
    ctrl->_actPathPos = 0.25f;
    ctrl->_placeMode = 2;
    ctrl->_distMode = 1;
    ctrl->_useHeight = true;
    ctrl->_stopAtEnd = false;
    ctrl->_fixedPos = ePoint3(1, 2, 3);
    ctrl->_height = 250;
    ctrl->_extendBack = true;
    ctrl->_extendFwd = true;
  }
};

TEST_F(PathCamArchiveTest, ArchivesBefore124HaveNeitherHeightNorExtensions) {
  // A controller of its own on a path of its own: no scene comes along.
  const eRef<ePathCamCtrl> loose = new ePathCamCtrl;
  loose->_path = pathCamStraightPath(ePoint3(0, 0, 0), ePoint3(1000, 0, 0));
  setFields(loose.get());
  // The same controller saved at both versions. Version 124 adds a 4-byte float and two 1-byte
  // flags, the 6 bytes the check below counts.
  const ArchiveBytes old = saved(loose.get(), 123), current = saved(loose.get(), 124);
  EXPECT_EQ(old.size() + 6, current.size()) << "a float and two flags";
  const struct {
    const ArchiveBytes* bytes;
    float height;
    bool back, forward;
  } cases[] = {{&old, 180, false, false}, {&current, 250, true, true}};
  for (const auto& c : cases) {
    const eRef<ePathCamCtrl> read = loadedRef<ePathCamCtrl>(*c.bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(c.height, read->_height);
    EXPECT_EQ(c.back, read->_extendBack);
    EXPECT_EQ(c.forward, read->_extendFwd) << "older archives never walk past the end";
    EXPECT_EQ(0.25f, read->_actPathPos);
    EXPECT_EQ(2, read->_placeMode);
    EXPECT_EQ(1, read->_distMode);
    EXPECT_TRUE(read->_useHeight);
    EXPECT_FALSE(read->_stopAtEnd);
    EXPECT_EQ(ePoint3(1, 2, 3), read->_fixedPos);
    ASSERT_TRUE(read->_path);
    EXPECT_EQ(2, read->_path->_splines[0]->_knots.count);
    // A loose controller archives its path but not a camera, so the camera comes back null.
    EXPECT_EQ(nullptr, read->_camera.get()) << "the camera was not in the archive";
  }
}

TEST_F(PathCamArchiveTest, ACameraReadBackHoldsAControllerThatNamesIt) {
  setFields(ctrl);
  eRef<eScene> read;
  {
    eKeepCurrentScene keep;
    read = loadedRef<eScene>(saved(scene.get()));
  }
  ASSERT_TRUE(read);
  eCamera* camera = nullptr;
  // The loaded camera is found by scanning the scene's children, because the scene also holds the
  // path node.
  for (int32_t i = 0; i < read->childCount() && !camera; ++i) camera = eKindCast<eCamera>(read->childAt(i));
  ASSERT_NE(nullptr, camera);
  ePathCamCtrl* path = eKindCast<ePathCamCtrl>(camera->getController());
  ASSERT_NE(nullptr, path);
  // After loading, the controller's _camera points back to the camera that holds it.
  EXPECT_EQ(camera, path->_camera.get());
  EXPECT_EQ(250, path->_height);
  ASSERT_TRUE(path->_path);
  EXPECT_EQ(read.get(), path->_path->getParent()) << "the scene's own spline node";
}

TEST_F(PathCamArchiveTest, TheStateRecordIsThePositionAndAZeroForTheTarget) {
  aimAt(ePoint3(5, 5, 5));
  ctrl->_actPathPos = 0.75f;
  eArchive out;
  // The state record is written at version 137 and holds only the position's float bits followed
  // by the int 0.
  out.beginSave(137, false);
  ctrl->stateSerialize(out);
  out.SaveClose();
  const ArchiveBytes written(out.data(), out.data() + out.length());
  ArchiveBytes expected = archiveHeader(137, 0);
  uint32_t bits;
  const float position = 0.75f;
  std::memcpy(&bits, &position, 4);
  putInt(expected, bits);
  putInt(expected, 0);
  EXPECT_EQ(expected, written);

  // Reading keeps the target the master camera set.
  ctrl->_actPathPos = 0;
  ArchiveBytes image = expected;
  // One byte of the image is overwritten before reading. The checks below show that the position
  // and the target read back as before.
  image[16] = 0xEE;
  eArchive in;
  in.openRead(eArchiveImage{image.data(), int32_t(image.size())});
  in.beginLoad(137, 137, false);
  ctrl->stateSerialize(in);
  in.closeRead();
  EXPECT_EQ(0.75f, ctrl->_actPathPos);
  // The target stays the one aimAt set, because reading the record does not replace it.
  EXPECT_EQ(target.get(), ctrl->getTarget());
}

}  // namespace

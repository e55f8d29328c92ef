/*
 * Tests how an eObserver's view is written and read back: writeObserver and readObserver on
 * in-memory archives, saveObserverFile and loadObserverFile on disk, and the observer's record
 * inside a saved scene. Most tests build an observer that differs from the default (unusual),
 * serialize it, read it into a fresh observer and compare the saved view fields with
 * expectSameView. olderObserverFile builds images of earlier archive versions, whose orbit flag is
 * read from a byte after the record. Damaged, too new, too old or meaningless records must end the
 * process with code 1 and a message that names the source and the field. A missing file throws
 * eFileNotFoundException and changes nothing. Near and far are never restored from a file.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <limits>
#include <string>

#include "core/io/Archive.h"
#include "core/io/Directories.h"
#include "core/io/Paths.h"
#include "core/lang/Exception.h"
#include "render/Observer.h"
#include "render/ObserverFile.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/search_folders.h"
#include "tools/ObserverForms.h"

namespace {

// An observer unlike the default in everything the file holds.
eRef<eObserver> unusual() {
  eRef<eObserver> o = new eObserver(ePoint3(10, -300, 50), 0);
  o->setAngles(-15, 135);
  o->setOrtho(-120, 120, -90, 90);
  // setFov switches back to perspective but keeps the orthographic bounds, so the record holds
  // non-default values for both the flag and the bounds.
  o->setFov(60);  // perspective again, the bounds stay
  o->setNearFar(4, 5000);
  o->_orbit = true;
  return o;
}

// Compares every field of the record that every version stores in the same way. Orbit is checked
// separately because older versions keep it elsewhere, and near and far are left out because
// loading does not restore them.
void expectSameView(const eObserver& expected, const eObserver& actual) {
  EXPECT_EQ(expected.getLocal().position, actual.getLocal().position);
  EXPECT_EQ(expected.getLocal().rotation, actual.getLocal().rotation);
  EXPECT_EQ(expected._ortho, actual._ortho);
  EXPECT_EQ(expected._rightBound, actual._rightBound);
  EXPECT_EQ(expected._leftBound, actual._leftBound);
  EXPECT_EQ(expected._bottomBound, actual._bottomBound);
  EXPECT_EQ(expected._topBound, actual._topBound);
  EXPECT_EQ(expected._fov, actual._fov);
  EXPECT_EQ(expected._forward, actual._forward);
  EXPECT_EQ(expected._up, actual._up);
  EXPECT_EQ(expected._right, actual._right);
  EXPECT_EQ(expected._pitch, actual._pitch);
  EXPECT_EQ(expected._yaw, actual._yaw);
}

// The bytes are copied out of the archive so that tests can cut, patch or extend them before
// reading.
ArchiveBytes observerFile(eObserver& o) {
  eArchive ar;
  writeObserver(ar, o);
  return ArchiveBytes(ar.data(), ar.data() + ar.length());
}

void read(const ArchiveBytes& bytes, eObserver& o) {
  eArchive ar;
  // The image size is passed as int32_t, so the images here must stay below 2 GiB.
  ar.openRead(eArchiveImage{bytes.data(), int32_t(bytes.size())});
  readObserver(ar, o);
}

// The save and media folders point at a private folder: the file is written
// and read where the application's observer keys write and read it.
class ObserverFileTest : public ::testing::Test {
 protected:
  // The save and media folders are redirected for the whole test; the ASSERT stops the test if
  // that fails, before any file is touched.
  void SetUp() override { ASSERT_TRUE(_folders.enter("zib2-observer")); }
  void TearDown() override { _folders.leave(); }
  SearchFolders _folders;
};

TEST_F(ObserverFileTest, RoundTripKeepsNearAndFar) {
  const std::string path = std::string(getMediaPath().c_str()) + kObserverFileName;
  eRef<eObserver> saved = unusual();
  // ASSERT, so the load is never tried against a file that was not written.
  ASSERT_TRUE(saveObserverFile(path.c_str(), *saved));
  eRef<eObserver> restored = new eObserver;
  // Near and far are set to values the file cannot hold, which proves that the load below leaves
  // them alone.
  restored->setNearFar(1, 2);
  loadObserverFile(path.c_str(), *restored);
  expectSameView(*saved, *restored);
  EXPECT_TRUE(restored->_orbit);
  EXPECT_EQ(1, restored->_near);
  EXPECT_EQ(2, restored->_far);
  // Header, two transforms, the flag, seven floats, three axes, two angles, orbit.
  EXPECT_EQ(size_t(12 + 64 + 1 + 28 + 36 + 8 + 1), observerFile(*saved).size());
}

TEST(ObserverImageTest, OlderFilesTakeTheOrbitFromTheByteAfterTheRecord) {
  eRef<eObserver> saved = unusual();
  struct Case {
    int32_t version;
    bool orbitInRecord;
    uint8_t extra;
  } cases[] = {{19, true, 0}, {19, false, 1}, {12, false, 1}, {6, true, 0}};
  // For versions 19, 12 and 6 the restored orbit follows only the trailing byte. Saving orbit as
  // true with a byte of 0 reads back false, and saving it as false with a byte of 1 reads back
  // true.
  for (const Case& c : cases) {
    saved->_orbit = c.orbitInRecord;
    eRef<eObserver> restored = new eObserver;
    read(olderObserverFile(*saved, c.version, c.extra), *restored);
    expectSameView(*saved, *restored);
    EXPECT_EQ(c.extra != 0, restored->_orbit) << c.version;
  }
}

TEST_F(ObserverFileTest, MissingFileChangesNothing) {
  eRef<eObserver> o = new eObserver;
  EXPECT_THROW(loadObserverFile(kObserverFileName, *o), eFileNotFoundException);
  EXPECT_EQ(75, o->_fov);
}

TEST(ObserverImageTest, DamagedFilesAreFatal) {
  eRef<eObserver> o = unusual();
  // One byte short: the reader runs out of data and fails with the generic archive error.
  ArchiveBytes cut = observerFile(*o);
  cut.resize(cut.size() - 1);
  ArchiveBytes newer = observerFile(*o);
  // Byte 4 is the version that the message reports; 21 is one past the current version, 20.
  newer[4] = 21;
  // Version 5 is just below the minimum of 6.
  const ArchiveBytes older = olderObserverFile(*o, 5, 0);
  struct Case {
    const char* name;
    const ArchiveBytes& bytes;
    const char* message;
  } cases[] = {
      {"cut short", cut, "archive <memory image> failed to read\\."},
      {"too new", newer, "invalid archive version 21 \\(versions: required: 21, current: 20, minimum: 6\\)"},
      {"too old", older, "invalid archive version 5 \\(versions: current: 20, minimum: 6\\)"},
  };
  // Each image is read in its own child process with a fresh target, so each message is matched on
  // its own.
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          errno = 0;
          eRef<eObserver> target = new eObserver;
          read(c.bytes, *target);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.name;
  }
}

// A field of view of NaN gave NaN planes and a blank view; an empty rotation,
// a scale of 0 and values that are no number were taken as silently, and so
// were bytes after the record. Each is refused, naming the file and the field.
TEST(ObserverImageTest, ValuesNoViewCanBeMadeOfAreRefused) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Each helper changes one field of an otherwise valid observer, so the refusal can come only
  // from that field.
  const auto withFov = [](float fov) {
    eRef<eObserver> o = unusual();
    o->_fov = fov;
    return observerFile(*o);
  };
  const auto withLocal = [](const eQuat& rotation, float scale) {
    eRef<eObserver> o = unusual();
    o->setLocal({rotation, o->getLocal().position, scale});
    return observerFile(*o);
  };
  eRef<eObserver> turned = unusual();
  // The yaw is set directly, since it is stored as a float of its own.
  turned->_yaw = nan;
  ArchiveBytes trailing = observerFile(*unusual());
  // A single zero byte after a current-version record must be refused. In the older versions
  // above, that position holds the orbit flag.
  trailing.push_back(0);
  const struct {
    ArchiveBytes bytes;
    const char* message;
  } cases[] = {
      {withFov(inf), "<memory image>: observer field of view inf is not between 0 and 180 degrees\\."},
      {withFov(-1), "<memory image>: observer field of view -1 is not between 0 and 180 degrees\\."},
      {withFov(0), "<memory image>: observer field of view 0 is not between 0 and 180 degrees\\."},
      {withFov(180), "<memory image>: observer field of view 180 is not between 0 and 180 degrees\\."},
      {withLocal({0, nan, 0, 1}, 1), "<memory image>: observer local rotation \\(0, nan, 0, 1\\) is no rotation\\."},
      {withLocal({0, 0, 0, 0}, 1), "<memory image>: observer local rotation \\(0, 0, 0, 0\\) is no rotation\\."},
      {withLocal({0, 0, 0, 1}, 0), "<memory image>: observer local scale 0 is not a finite number other than 0\\."},
      {observerFile(*turned), "<memory image>: observer yaw is not finite\\."},
      {trailing, "<memory image>: 1 bytes after the observer record\\."},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          errno = 0;
          eRef<eObserver> target = new eObserver;
          read(c.bytes, *target);
        },
        ::testing::ExitedWithCode(1), c.message)
        << c.message;
  }
  // The ends' neighbours are views.
  for (float fov : {1e-3f, 179.9f}) {
    eRef<eObserver> restored = new eObserver;
    read(withFov(fov), *restored);
    EXPECT_EQ(restored->_fov, fov);
  }
}

// A field of view of NaN in the file on disk is refused naming that file.
// (A save the full disk stops names the real path written: writeFile's test.)
TEST_F(ObserverFileTest, ANaNFieldOfViewOnDiskIsRefusedNamingTheFile) {
  const std::string path = std::string(getMediaPath().c_str()) + kObserverFileName;
  eRef<eObserver> blank = unusual();
  blank->_fov = std::numeric_limits<float>::quiet_NaN();
  // Saving does not check the field of view; only reading it back refuses it, with the path of the
  // file on disk in the message.
  ASSERT_TRUE(saveObserverFile(path.c_str(), *blank));
  EXPECT_EXIT(
      {
        errno = 0;
        eRef<eObserver> target = new eObserver;
        loadObserverFile(path.c_str(), *target);
      },
      ::testing::ExitedWithCode(1), "\\./media/observer\\.ar: observer field of view nan is not between 0 and 180 degrees\\.");
}

TEST(ObserverArchiveTest, SceneRecordHoldsTheNodeButNoChildren) {
  eRef<eObserver> o = unusual();
  o->setName(eString("cam"));
  // The child hangs under the observer, so the scene record must drop it: the restored observer
  // has no children.
  new eNode(eString("child"), o);
  eRef<eObserver> restored = eKindCast<eObserver>(loaded(saved(o)));
  ASSERT_NE(nullptr, restored.get());
  expectSameView(*o, *restored);
  EXPECT_TRUE(restored->_orbit);
  EXPECT_STREQ("cam", restored->getName().c_str());
  EXPECT_EQ(0, restored->_children.count);
  // Near is back at the default of 32, which shows that the scene record does not carry near
  // either.
  EXPECT_EQ(32, restored->_near);
  EXPECT_EQ(nullptr, restored->getController());
}

}  // namespace

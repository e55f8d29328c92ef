/*
 * Checks the camera target's debug text with the key ')' on. It covers the lines of the ground and
 * ceiling trace, including the underwater line, and the lines orientCamera prints while fitting a
 * bounding sphere into the view. SetUp swaps overlayText for a recorder that fills texts, and
 * TearDown restores drawScreenText.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Profiler.h"
#include "render/DebugDraw.h"
#include "render/Observer.h"
#include "render/SurfaceInfo.h"
#include "scene/DebugKeys.h"
#include "tests/game/camera/camtarget_fixture.h"

namespace {

// The recorder lambda captures nothing, so it reaches the current fixture's list through this
// pointer, set in SetUp and cleared in TearDown.
std::vector<std::string>* camTargetTexts = nullptr;

// The target's screen lines, recorded as "x,y:text"; the debug key ')' on.
class CamTargetDebugTest : public CamTargetTest {
 protected:
  void SetUp() override {
    CamTargetTest::SetUp();
    camTargetTexts = &texts;
    overlayText = [](int32_t x, int32_t y, const char* text) {
      camTargetTexts->push_back(std::to_string(x) + "," + std::to_string(y) + ":" + text);
    };
    setDebugKeyCount(')', 1);
  }
  void TearDown() override {
    overlayText = drawScreenText;
    camTargetTexts = nullptr;
    CamTargetTest::TearDown();
  }
  std::vector<std::string> texts;
};

TEST_F(CamTargetDebugTest, TheTraceAndTheSmoothingAreShownWhileTheKeyIsOn) {
  makeTargetHero(ePoint3(0, 0, 0));
  texts.clear();
  frameAt(ePoint3(0, 0, 30));
  const std::vector<std::string> expected = {
      "10,560:isCeil:    0, cpt.z: -999.00",
      "10,540:isGround: 1, fpt.z:   0.00",
      "10,500:tracePoint/floor:   0.00,   0.00,   0.000000",
      "10,480:tracePoint/floor to target diff:   0.00,   0.00,   0.000000",
      "10,460: tracePos:   0.00,   0.00,   0.000000000000",
      "10,440:    targetPos:   0.00,   0.00,   0.000000000000",
  };
  EXPECT_EQ(expected, texts);

  // A pool over 1000..1400 by 1600..1900 and from 0 to 300 high. The hero at height 100 is inside
  // it, so the trace finds a ceiling at its top, 300, and prints the underwater line.
  level->addBlock("camDebugPool", ePoint3(1000, 1600, 0), ePoint3(1400, 1900, 300), PP_WATER | 1);
  moveHero(ePoint3(1200, 1750, 100));
  texts.clear();
  target->traceGround();
  const std::vector<std::string> underWater = {
      "10,560:isCeil:    1, cpt.z: 300.00",
      "10,540:isGround: 1, fpt.z:   0.00",
      "10,520:UNDERWATER: isGround: 1",
      "10,500:tracePoint/floor: 1200.00, 1750.00, 300.000000",
  };
  EXPECT_EQ(underWater, texts);

  setDebugKeyCount(')', 2);
  texts.clear();
  frameAt(ePoint3(0, 0, 0));
  EXPECT_TRUE(texts.empty()) << "key off";
}

TEST_F(CamTargetDebugTest, TheAimShowsTheSphereBoundBranch) {
  makeTargetHero(ePoint3(0, 0, 0));
  eRef<eObserver> camera(new eObserver(ePoint3(), 0));
  camera->setFov(75);
  // Worked for the first case: the centre is 100 ahead and 70 up, so its pitch is atan(70/100) =
  // 34.99. At distance 122.07 the sphere spans atan(80/122.07) = 33.24. The top then lies at 34.99
  // + 33.24 = 68.23, past 37.5, so it is outside.
  struct Case {
    const char* what;
    ePoint3 eye, lookAt;
    std::vector<std::string> lines;
  };
  // Sphere: radius 80 around (0, 0, 70); half the field of view 37.5 degrees.
  const Case cases[] = {
      {"its top out",
       {0, -100, 0},
       {0, 0, 0},
       {"10,400:cma pitch =   0.00", "10,380:sph pitch =  34.99", "10,360:sphFOV_2 =  33.24 /  80.00 / 3F1484D5",
        "10,340:perspFOV_2 =  37.50", "10,320:sphPitchInCameraSpace =  34.99",
        "10,300:TOP: OUTSIDE - sphTopPitchInCS:  68.23 / corrected dirPitch:  30.73"}},
      {"far: the top inside",
       {0, -1000, 0},
       {0, 0, 0},
       {"10,400:cma pitch =   0.00", "10,380:sph pitch =   4.00", "10,360:sphFOV_2 =   4.56 /  80.00 / 3DA3182B",
        "10,340:perspFOV_2 =  37.50", "10,320:sphPitchInCameraSpace =   4.00",
        "10,300:TOP: INSIDE  - sphTopPitchInCS:   8.57"}},
      {"looking high: its bottom out",
       {0, -100, 0},
       {0, 0, 300},
       {"10,400:cma pitch =  71.57", "10,380:sph pitch =  34.99", "10,360:sphFOV_2 =  33.24 /  80.00 / 3F1484D5",
        "10,340:perspFOV_2 =  37.50", "10,320:sphPitchInCameraSpace = -36.57",
        "10,300:BTM: OUTSIDE - sphBtmPitchInCS:  69.81 / corrected dirPitch:  39.25"}},
      {"a little high: the bottom inside",
       {0, -1000, 0},
       {0, 0, 300},
       {"10,400:cma pitch =  16.70", "10,380:sph pitch =   4.00", "10,360:sphFOV_2 =   4.56 /  80.00 / 3DA3182B",
        "10,340:perspFOV_2 =  37.50", "10,320:sphPitchInCameraSpace = -12.70", "10,300:BTM: INSIDE  -  17.26"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from a cleared filter, so no state from an earlier case carries over.
    target->clearFilter();
    eSRP local = camera->getLocal();
    local.position = c.eye;
    camera->setLocal(local);
    texts.clear();
    // Looking at (0,0,300) from 100 back tilts the camera up to atan(3) = 71.57, so the sphere
    // sits at 34.99 - 71.57 = -36.57 in camera space. Its bottom then lies 36.57 + 33.24 = 69.81
    // below the axis.
    target->orientCamera(camera, c.lookAt);
    EXPECT_EQ(c.lines, texts);
  }
}

}  // namespace

#include "tools/ForestRides.h"

#include "collision/IsectAction.h"
#include "collision/Zone.h"
#include "jix/Action.h"
#include "jix/Actor.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"
#include "tools/GameMedia.h"
#include "tools/ForestParts.h"

namespace demo {
namespace {

// The carousel: a disc with its seat "+zib" on the rim, where the hero is
// glued while he rides.
eRef<Actor> carouselActor() {
  eRef<Actor> carousel = plainActor("carousel", rgb(200, 60, 120), ePoint3(kSeatRadius + 10, kSeatRadius + 10, 2));
  flatBox("carouselSeat", placedTransform("+zib", carousel.get(), ePoint3(kSeatRadius, 0, 0)), rgb(250, 210, 60),
          ePoint3(12, 12, 6))
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
  return carousel;
}

// The scarecrow: a pole with an arm along +X 80 over the floor; its hand
// holds a tuft of straw, its "env", which it hides while it holds the hat.
eRef<Actor> scarecrowActor() {
  eRef<Actor> scarecrow = plainActor("scarecrow", rgb(130, 100, 60), ePoint3(4, 4, 50));
  eTransform* arm = placedTransform("arm", scarecrow.get(), ePoint3(0, 0, 80));
  flatBox("armBar", placedTransform("armMiddle", arm, ePoint3(30, 0, -3)), rgb(130, 100, 60), ePoint3(30, 3, 3))
      ->setNoCollideFlags(eIsectAction::NO_COLLISION);
  eTransform* hand = placedTransform("hand", arm, ePoint3(60, 0, 0));
  eGroup* straw = new eGroup(eString("env"), hand);
  flatBox("straw", straw, rgb(230, 200, 90), ePoint3(6, 6, 10))->setNoCollideFlags(eIsectAction::NO_COLLISION);
  return scarecrow;
}

// The forest's hero: the general one that rides a carrier while linked to
// it, no physics of its own moving him then, walks where a script sends
// him and holds the up-going on slopes a script asks of him.
const char* const kHeroScript =
    "actor ForestTovik extends Hero {\n"
    "  gadget eParentListener rider\n"
    "  gadget eGotoNavi navi\n"
    "  gadget ePhysicsParamBlock slopes\n"
    "  when rider.linkToParent() shift Ride\n"
    "  when rider.unlink() shift Walk\n"
    "  state Ride {\n"
    "  }\n"
    "}\n";

// The carousel rests until the hero boards, rings its bell two seconds and
// then takes him round, spinning up to 6 degrees a tick.
const char* const kCarouselScript =
    "actor Carousel {\n"
    "  prop misc.mesh = \"characters/carousel/carousel\"\n"
    "  gadget eHeroParent ride\n"
    "  prop ride.playAnims = false\n"
    "  default state Rest {\n"
    "    when world.board() shift Bell\n"
    "  }\n"
    "  state Bell {\n"
    "    update {\n"
    "      if (timer.elapsed(60)) shift Turn\n"
    "    }\n"
    "  }\n"
    "  state Turn {\n"
    "    gadget eFreeRotate spin\n"
    "    prop spin.maxYawStep = 6\n"
    "    enter {\n"
    "      ride.linkToMe()\n"
    "    }\n"
    "  }\n"
    "}\n";

// The scarecrow takes the hat in its hand, raises the arm to 70 degrees
// over 20 ticks from tick 40 and, 80 ticks later, lowers it and puts the
// hat down at its feet. At rest the turn counts as one full turn made, so
// the first raise swings the hat round its shoulder the long way, down
// and over. Its linker takes the hat's request before any clause
// of the script; the clause names the hat as one it takes the request from,
// as the check of the scripts' sends asks of every message a script sends.
const char* const kScarecrowScript =
    "actor Scarecrow {\n"
    "  prop misc.mesh = \"characters/scarecrow/scarecrow\"\n"
    "  gadget eObjectLinker holder\n"
    "  prop holder.boneName = \"hand\"\n"
    "  when \"hat\".attachAndHide() {\n"
    "  }\n"
    "  gadget eSetRotation arm\n"
    "  prop arm.boneName = \"arm\"\n"
    "  prop arm.axis = 1\n"
    "  prop arm.enabled = true\n"
    "  prop arm.maxTime = 20\n"
    "  default state Stand {\n"
    "    update {\n"
    "      if (timer.elapsed(40)) shift Raise\n"
    "    }\n"
    "  }\n"
    "  state Raise {\n"
    "    enter {\n"
    "      arm.setRotation(70)\n"
    "    }\n"
    "    update {\n"
    "      if (timer.elapsed(80)) shift Lower\n"
    "    }\n"
    "  }\n"
    "  state Lower {\n"
    "    enter {\n"
    "      arm.setRotation(0)\n"
    "      holder.unlinkObject()\n"
    "    }\n"
    "  }\n"
    "}\n";

// The hat asks the scarecrow to wear it after a second and lies where it
// is put down.
const char* const kHatScript =
    "actor Hat {\n"
    "  prop misc.mesh = \"characters/hat/hat\"\n"
    "  node Actor bearer(\"/*/scarecrow\")\n"
    "  default state Lie {\n"
    "    update {\n"
    "      if (timer.elapsed(30)) shift Worn\n"
    "    }\n"
    "  }\n"
    "  state Worn {\n"
    "    enter {\n"
    "      send bearer.attachAndHide()\n"
    "    }\n"
    "    when world.detachFromActor() shift Dropped\n"
    "  }\n"
    "  state Dropped {\n"
    "  }\n"
    "}\n";

// The burr sticks to the fox 32 over its middle at tick 20, turning to the
// fox's heading over 30 ticks.
const char* const kBurrScript =
    "actor Burr {\n"
    "  prop misc.mesh = \"characters/burr/burr\"\n"
    "  node eTransform fox(\"/*/fox\")\n"
    "  gadget eLinkToObject stick\n"
    "  prop stick.posOffset.z = 32\n"
    "  prop stick.rotationMaxInterpTime = 30\n"
    "  default state Lie {\n"
    "    update {\n"
    "      if (timer.elapsed(20)) shift Ride\n"
    "    }\n"
    "  }\n"
    "  state Ride {\n"
    "    enter {\n"
    "      stick.linkTo(fox)\n"
    "    }\n"
    "  }\n"
    "}\n";

}  // namespace

bool writeRides(const std::string& folder) {
  eKeepCurrentScene keep;
  return writeMediaFile(folder, "characters/zib/scripts/ForestTovik.def", textBytes(kHeroScript)) &&
         writeCharacter(folder, "carousel", carouselActor().get()) &&
         writeScript(folder, "carousel", kCarouselScript) &&
         writeCharacter(folder, "scarecrow", scarecrowActor().get()) &&
         writeScript(folder, "scarecrow", kScarecrowScript) &&
         writeCharacter(folder, "hat", plainActor("hat", rgb(40, 40, 160), ePoint3(10, 10, 6)).get()) &&
         writeScript(folder, "hat", kHatScript) &&
         writeCharacter(folder, "burr", plainActor("burr", rgb(110, 160, 40), ePoint3(5, 5, 5)).get()) &&
         writeScript(folder, "burr", kBurrScript);
}

void addRides(eGroup* parent) {
  const float floor = kForestFloor;
  placeProxy(parent, "carousel", "scripts/carousel.def", eProxy::OBJECT,
             ePoint3(kCarouselAt[0], kCarouselAt[1], floor));
  // Its seat lies on the course: the hero that walks onto it boards.
  eBoxZone* board = new eBoxZone(eBox3{ePoint3(-50, kBoardY, floor), ePoint3(50, kBoardY + 60, floor + 300)});
  board->setName(eString("carouselBoard"));
  parent->attachChild(board, -1);
  board->addEnterAction(eAction(parent->findNodeByName(eString("carousel")), eString("board"), nullptr, 0, true));
  placeProxy(parent, "scarecrow", "scripts/scarecrow.def", eProxy::OBJECT,
             ePoint3(kScarecrowAt[0], kScarecrowAt[1], floor));
  placeProxy(parent, "hat", "scripts/hat.def", eProxy::OBJECT, ePoint3(kHatAt[0], kHatAt[1], floor));
  placeProxy(parent, "burr", "scripts/burr.def", eProxy::OBJECT, ePoint3(kBurrAt[0], kBurrAt[1], floor));
}

}  // namespace demo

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

}  // namespace

bool writeRides(const std::string& folder) {
  eKeepCurrentScene keep;
  return writeCharacter(folder, "carousel", carouselActor().get()) &&
         writeCharacter(folder, "scarecrow", scarecrowActor().get()) &&
         writeCharacter(folder, "hat", plainActor("hat", rgb(40, 40, 160), ePoint3(10, 10, 6)).get()) &&
         writeCharacter(folder, "burr", plainActor("burr", rgb(110, 160, 40), ePoint3(5, 5, 5)).get());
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

#include "zib2/SnowLog.h"

#include <cmath>
#include <cstdio>

#include "game/camera/Camera.h"
#include "game/camera/CameraCtrl2.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/GameCamera.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "render/CameraCtrl.h"
#include "scene/Scene.h"

namespace {

// The class of the camera source the master camera blends to last.
const char* cameraMode(eScene* scene) {
  auto* master = eKindCast<eGameCamera>(scene->findNodeByName(eString("$observer")));
  if (!master || master->sourceCount() == 0) return "-";
  const eGameCamera::Source& newest = master->entry(master->sourceCount() - 1);
  if (newest.isFollow()) {
    const eCameraTarget* target = newest.follow->queryTarget(&eCameraTarget::typeInfo);
    return target ? target->getTypeInfo()->name : "-";
  }
  if (const eCameraCtrl* control = newest.control) return control->getTypeInfo()->name;
  return newest.camera->getTypeInfo()->name;
}

}  // namespace

void printSnowLog(eScene* scene) {
  if (!scene || !scene->findNodeByName(eString("boardSlope"))) return;
  Actor* hero = eKindCast<Actor>(scene->findNodeByName(eString("$hero")));
  if (const auto* history = hero ? static_cast<eHistory*>(hero->findGadget(&eHistory::typeInfo)) : nullptr) {
    const ePoint3& v = history->getVelocity();
    std::printf(" speed %.2f", double(std::hypot(v.x, v.y)));
  }
  if (hero) {
    // The hero faces its -Y axis; the heading in degrees from +Y toward +X.
    const ePoint3 f = hero->getWorld().rotation.rotate(ePoint3(0, -1, 0));
    std::printf(" facing %.1f", double(std::atan2(f.x, f.y) * 180 / float(M_PI)));
  }
  std::printf(" camera %s", cameraMode(scene));
  if (const auto* master = eKindCast<eGameCamera>(scene->findNodeByName(eString("$observer")));
      master && master->shakeTime() < eGameCamera::kShakeDuration)
    std::printf(" shake %.0f", double(master->shakeTime()));
}

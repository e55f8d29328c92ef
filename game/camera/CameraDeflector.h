#pragma once
// Marks an actor around which the follow camera keeps its eye low and to one
// side: within r1 of the owner the eye may rise h1 above it, toward r2 that
// allowance changes by h12. An eye that enters too high comes down in an eased
// descent of 15 to 45 units, during which the actor's invisible camera-blocking
// faces are let through by the camera's collision query: a descent sets
// no-collide bit 8 on the owner's "!invisibleface / !invisibleface" and
// "... _wood" nodes, which the response's skip mask 40 passes over. The
// deflector joins the application's master camera's list when it begins; the
// follow camera applies the zone of each one every frame (applyZone, its
// per-deflector eye step). With the debug key 'w' on, the follow camera has
// each deflector join the application's post-draw list, where it draws its zone
// (showZone) while 'w' stays on; a dying deflector leaves it.
#include "app/Application.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"
#include "scene/Node.h"

class eCameraDeflector : public Gadget, public ePostDrawCallback {
  E_DECLARE_CLASS(eCameraDeflector);

 public:
  static constexpr float kIdle = -3.37e38f;
  // The no-collide bit that the camera's collision query skips.
  static constexpr int32_t kCameraThrough = 8;
  static constexpr const char* kWoodFace = "!invisibleface / !invisibleface_wood";
  static constexpr const char* kFace = "!invisibleface / !invisibleface";

  // The float properties "r1", "h1", "h12", "r2", "h2".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Leaves the master cameras' deflector lists, which hold it without a
  // count, and the application's post-draw list.
  ~eCameraDeflector() override;

  // Joins the master camera's deflector list (once) and finds the faces.
  void begin(Actor* actor, State* state) override;
  void restart() override;

  // The height bonus of the running descent.
  float descentHeight() const;
  // Starts a descent for an eye that is overshoot too high, when none runs, and moves it on.
  void advance(float dt, float overshoot);
  void stop(bool restoreFaces);
  // The follow camera's eye step: eye moved to the side of the look point
  // away from the owner and held below the allowed height.
  void applyZone(ePoint3& eye, const ePoint3& lookAt, float dt);
  // Joins the application's post-draw list (once), where it draws its zone
  // while the debug key 'w' is on.
  void showZone();
  // The zone in wire cylinders on the floor 29 below the owner: radius r1 up
  // to the allowed height h1, radius r2 up to h1 + h12; green while idle,
  // red while a descent runs.
  void postDraw(eDrawContext* context) override;

  float r1 = 470, h1 = 180, h12 = -30, r2 = 750;
  float h2 = 500;  // stored; the camera reads it nowhere
  float _descentTime = kIdle;
  float _descentAmplitude = 0;
  float _descentDuration = 0;
  eWeakLink<eNode> _woodFace;  // under the owner; null when it has none
  eWeakLink<eNode> _face;
  eApplication* _drawRegistered = nullptr;

 private:
  void setFacesThrough(bool through);
};

#pragma once
// The master camera (eGameCamera, "Observer"): the one observer the game is
// drawn through. It owns no camera logic beyond mixing its sources, the current
// follow controller and the level cameras that scripts cut or blend to, in a
// ring of eight Source entries (follow-controller or slave-camera entries, held
// without counts; an append to a full ring drops the oldest entry), with cuts
// and blends of 45 units eased with easeInOut(p, 0.5, 0.5), in one to three
// sub-steps a frame: subStepCount (single precision ceil(dt x 5), 1..3) when
// the follow target wants sub-steps. Dying level cameras, follow controllers
// (eCameraCtrl2, game/camera/CameraCtrl2.h, an interface with no class row) and
// camera targets withdraw themselves from every live master camera. Times are
// the scene's update units (frames of 1/30 s). Main thread only.
//
// Beside that it keeps the hint stack of eCameraZonePackets, shakes from the
// dummy of "shaking_camera_offset.ar" ("+Dummy01"'s eSRPCombineCtrl position
// track), samples the sticks for manual control (a weighted four-sample
// history), fades in the steering-impossible icon in "OrthoNode" (made in
// begin), holds the near plane, and keeps the poses of the process-wide debug
// camera apart from the game's (resetDebugCamera for fixtures; key '*' XOR the
// inversion that clearController/setController set and clear). A slave camera
// whose controller is an ePathCamCtrl gets the follow target when it is cut or
// blended to (prepareSearch, after activating a pending follow controller, then
// startSearch with the message's search mode) and when a follow controller is
// activated under it; its entry's eye step answers isAtEnd, and a finished
// newest entry starts the blend back.
#include <cstdint>
#include <vector>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraCtrl2.h"
#include "game/camera/CameraZonePacket.h"
#include "core/lang/WeakLink.h"

class eCameraDeflector;
class eCameraTarget;
class eEnvironment;

class eGameCamera : public eCamera {
  E_DECLARE_CLASS(eGameCamera);

 public:
  static constexpr int32_t kRingSize = 8;
  static constexpr float kBlendDuration = 45;
  static constexpr float kShakeDuration = 20;
  static constexpr float kDefaultNear = 16;
  static constexpr const char* kShakeFile = "shaking_camera_offset.ar";
  static constexpr const char* kShakeDummy = "+Dummy01";
  static constexpr const char* kIconName = "$CameraSteeringImpossibleIcon";
  static constexpr const char* kIconBitmap = "misc/camera.tga";

  // Live instances.
  static int32_t IC;

  // One ring entry. It holds its sources without counts: a source that dies
  // withdraws its entries (withdraw).
  struct Source {
    ePoint3 lookAt, eye;  // of the current step
    float progress = -1;  // 0..1; -1 never used
    float start = 0, duration = 0;  // clock units
    eCameraCtrl2* follow = nullptr;  // the follow controller of a follow entry
    eCameraCtrl* control = nullptr;  // the slave camera's controller (may be null)
    eCameraTarget* target = nullptr;
    eCamera* camera = nullptr;  // null: a follow-controller entry
    bool isFollow() const { return !camera; }
    const void* source() const { return camera ? static_cast<const void*>(control) : follow; }
  };

  static int32_t dispatcher(eObject* object, eMsg* message);

  // Named "Observer", as scripts make it.
  eGameCamera();
  // Loads the shake dummy: fatal when it is missing or not animated as expected.
  explicit eGameCamera(const eString& name);
  ~eGameCamera() override;

  // While the debug key '*' is held only the observer's record, else the camera's.
  void serialize(eArchive& ar) override;
  // The per-frame step (masterCamera).
  bool updateCamera(float step, float time) override;
  // The steering icon joins the overlay when the camera begins and leaves it when it ends.
  void begin() override;
  void end() override;
  // Back to the first pose: activation, then one blend step of length 0.
  void reset(eAnimate* ctx) override;
  // The debug camera's inversion (the camera-debug view): set clears it,
  // clear sets it; the argument is ignored.
  void setController(eCameraCtrl* controller) override;
  void clearController() override;

  // Empties the ring and the hint stack and forgets the controllers (a restart).
  void resetCamera();
  void masterCamera(float dt);

  // A follow controller asks to become current; activated at the next frame.
  void requestFollowCtrl(eCameraCtrl2* controller, bool cut);
  void cutToGameCamera();
  // search: 0 none, 1 both directions, 2 forward, 3 backward.
  void blendToCamera(eCamera* camera, int32_t search);
  void cutToCamera(eCamera* camera, int32_t search);
  eCamera* currentSlaveCamera() const;
  // A dying source: its entries leave the ring, its controller slots clear;
  // a dying target leaves the entries that name it.
  void withdraw(eCamera* camera);
  void withdraw(eCameraCtrl2* controller);
  void withdraw(eCameraTarget* target);
  // A dying deflector leaves the deflector list.
  void withdraw(eCameraDeflector* deflector);
  // A dying second target leaves the second-target list.
  void withdrawSecondTarget(eObject* target);
  // The same for every master camera alive.
  static void withdrawEverywhere(eCamera* camera);
  static void withdrawEverywhere(eCameraCtrl2* controller);
  static void withdrawEverywhere(eCameraTarget* target);
  static void withdrawEverywhere(eCameraDeflector* deflector);
  static void withdrawSecondTargetEverywhere(eObject* target);

  void addDeflector(eCameraDeflector* deflector) { _deflectors.append(deflector); }
  const TArray<eObject*>& getSecondTargets() const { return _secondTargets; }
  const TArray<eCameraDeflector*>& getDeflectors() const { return _deflectors; }
  float getManualX() const { return _manualX; }
  float getManualY() const { return _manualY; }
  float getManualZ() const { return _manualZ; }
  bool isSteerPressed() const { return _steerPressed; }

  void startShake(float amplitude);
  // Frames into the running shake; at or past kShakeDuration none runs.
  float shakeTime() const { return _shakeTime; }
  void enterHint(eCameraZonePacket* packet, eNode* zone);
  void leaveHint(eNode* zone);
  void disableHintZone();

  // Bracket every operation on the pose: while the debug camera is on, they
  // work on the game pose and the drawn pose stays where the debug controls put it.
  void beginCameraDebug();
  void endCameraDebug();

  // The icon in "OrthoNode" (fatal without one); nothing when it exists.
  void createSteeringIcon();
  void removeSteeringIcon();
  float getIconAlpha() const { return _iconAlpha; }

  // The ring, oldest first: entry i of count.
  Source& entry(int32_t i) { return _ring[(_start + i) % kRingSize]; }
  int32_t sourceCount() const { return _count; }
  float getClock() const { return _clock; }
  eCameraTarget* getFollowTarget() const { return _followTarget; }
  // A double camera target slides itself in front of the follow target.
  void setFollowTarget(eCameraTarget* target) { _followTarget = target; }
  eCameraCtrl2* getFollowCtrl() const { return _followCtrl; }

  // The sub-step count of a frame: ceil(dt x 150 / 30) in single precision,
  // 1..3; 1 for a NaN or infinite dt.
  static int32_t subStepCount(float dt);

 private:
  struct Hint {
    eRef<eCameraZonePacket> packet;
    eWeakLink<eNode> zone;
  };
  void activateFollowCtrl();
  void blendSources(float step, float fraction);
  // The entry's eye point (and, without a target, its look-at point);
  // whether a path camera with a target has reached its end.
  bool stepEye(Source& s, float step);
  void removeEntries(bool (*gone)(const Source&, const void*), const void* what);
  void append(const Source& s);
  void resetRing(const Source& s);
  Source followEntry(float duration);
  Source cameraEntry(eCamera* camera, float duration);
  // A path camera gets the follow target and starts its search.
  void prepareSearch(eCamera* camera, int32_t search);
  void beginFrames();
  void endFrames();
  void shakeStep(float step);
  void sampleInput();
  void stepIcon(float dt);
  void handOverHint();
  void printNear();

  Source _ring[kRingSize];
  int32_t _count = 0;
  int32_t _start = 0;  // grows without bound; reduced modulo the ring size on use
  float _clock = 0;
  eCameraCtrl2* _followCtrl = nullptr;
  eCameraCtrl2* _pendingCtrl = nullptr;
  bool _cutOnActivate = false;
  eCameraTarget* _followTarget = nullptr;
  TArray<eObject*> _secondTargets;
  TArray<eCameraDeflector*> _deflectors;
  eRef<eCtrl<ePoint3>> _shakeCtrl;
  float _shakeDuration = kShakeDuration;
  float _shakeTime = 40;  // past the duration: idle
  float _shakeAmplitude = 1;
  std::vector<Hint> _hints;  // the top at the end
  bool _justReset = false;
  float _manualX = 0, _manualY = 0, _manualZ = 0;
  bool _steerPressed = false;
  float _historyX[4] = {}, _historyY[4] = {}, _historyZ[4] = {};  // oldest first
  bool _noSteerButton = true;
  eRef<eEnvironment> _icon;
  float _iconTime = 0;
  float _iconState = 0;  // 0 off, +30 fading in or shown, -30 fading out
  float _iconAlpha = 0;
};

// The program-wide debug camera state: back to the start (test fixtures).
void resetDebugCamera();
// The debug camera is active: the debug key '*' against the inversion the
// game application's debug-camera calls set and clear.
bool isCameraDebugOn();

// Installs the game application's camera seam: the game camera made by name,
// its cut back, reset and the debug camera. Called when the follow controller
// registers.
void installGameCameraHooks();

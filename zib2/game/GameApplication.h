#pragma once
// The game's application (eGameApplication, no class record): the layer between
// the engine's application base (eApplication) and the product's application,
// which derives from it. It adds the hero (an actor made from a script), the
// game camera as observer, the player start of a freshly loaded level, the
// current checkpoint, restarts at the checkpoint or the start, quick saves of
// observer and hero next to the level, and a one-slot mailbox through which
// gameplay asks for a restart or a checkpoint snapshot without re-entering the
// frame. Main thread only.
//
// createHero loads the hero with Actor::load, names it "$hero", makes it the
// scene's first child, with the flag the game camera, gives it the listener
// "$listener" (eListener) as its last child, and keeps its local transform as
// its restart transform; deleteHero prints its count and lets it go; setHero
// makes the camera. createObserver with a hero: the camera "$observer" (through
// the camera seam, or a plain observer "camera" renamed), the scene's last
// child, a collision box of its position ±50, no-collide 255. loadLevelArchive:
// "<level>.ar" below the build folder through loadLevelScene(-1, true) (whose
// loadScene the product overrides to make the hero), the hero back as first
// child, optionally quickLoad, then putHeroAtHeroProxy: the lowest-named "zib…"
// start below "zibXXXXXXXXXX" (C-string order) among actors whose script is or
// extends "Checkpoint" and proxies of category 1; placeHeroAt prints
// "PlayerStart <name> found at (x, y, z)", sends "reset_gravity" and sets the
// start's world rotation and position with the hero's own scale as the hero's
// restart and world transforms. Checkpoints: setCheckpoint tells the old one
// "activate", the new one "deactivate". The mailbox: requestRestart (2; none
// while credits roll) and
// requestCheckpointSnapshot (1), the first pending one wins; update carries it
// out (restart, or commit of the scene's enabled flags) before the frame's
// sub-steps. restart prints the ".restart." line on std::cout and std::clog,
// places the hero at the checkpoint or the start, resets the camera.
// quickSave/quickLoad (the observer file's slots): observer and hero, version
// 137 (read 42..137), in "<build path><level>.qs" (written through the media
// path, so into the save folder, atomically; read save folder first); the
// observer, the hero and their parents are entered into the reference table on
// both sides so the records resolve to the live objects, and a load drops the
// two collision boxes its records bring back. With '*' on, without hero or
// observer: the base's "observer.ar". A loaded hero is told
// "quickLoadNotification", the camera cuts to its follow controller.
#include <cstdint>

#include "app/Application.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"

class eNode;

class eGameApplication : public eApplication {
 public:
  enum Request : int32_t { kNoRequest = 0, kSnapshotRequest = 1, kRestartRequest = 2 };

  eGameApplication();
  ~eGameApplication() override;

  // "-pp=PATH": the preprocessed text of the file on the program's log.
  bool parseOwnOption(eString option) override;
  // With a hero: the game camera "$observer", last child of the scene, a box
  // of its position ±50 that collides with nothing. Without: the base's.
  void createObserver() override;
  // "!" turns the camera's debug view on, "@" unfreezes and turns it off.
  void onKey(int32_t key) override;
  // The pending request first, then the frame.
  void update(float dt) override;
  void loadObserver() override { quickLoad(); }
  void saveObserver() override { quickSave(); }
  // At the checkpoint, else at the player start; then the base's restart.
  void restart() override;

  // The hero from a script, first child of the scene; its restart transform
  // is where the script put it.
  void createHero(const char* scriptPath, bool withObserver);
  void deleteHero();
  eNode* getHero() const { return _hero.get(); }
  void setHero(eNode* hero);
  // "<level>.ar" below the build folder becomes the scene, the hero its first
  // child at the player start.
  void loadLevelArchive(const char* levelName, bool withQuickLoad);
  // The lowest-named start below "zibXXXXXXXXXX": "Checkpoint" actors and
  // hero proxies whose names begin with "zib".
  void putHeroAtHeroProxy();
  void placeHeroAt(eNode* start);
  // The old checkpoint is told "activate", the new one "deactivate".
  void setCheckpoint(eNode* checkpoint);
  eNode* getCheckpoint() const { return _checkpoint.get(); }
  // An earlier pending request wins; none while credits roll.
  void requestRestart();
  void requestCheckpointSnapshot();
  int32_t pendingRequest() const { return _request; }
  // Observer and hero into "<level>.qs" below the build folder (the user's
  // save folder), and back; with '*' on, the base's observer file. A quick save
  // that cannot be written is reported (saveFailed) and lost; the game goes on.
  void quickSave();
  // A save the player relies on could not be written: the product says so.
  virtual void saveFailed() {}
  void quickLoad();
  const eString& levelName() const { return _levelName; }
  // A level left: hero, observer (without its box), checkpoint and scene
  // released, the level's and the start's names empty.
  void releaseLevel();
  const eString& startName() const { return _startName; }

 private:
  // Sends a named message from the application.
  void tell(eNode* node, const char* message);
  bool usesObserverFile() const;

  eRef<eNode> _hero;
  eString _levelName;
  eString _startName;
  eRef<eNode> _checkpoint;
  int32_t _request = kNoRequest;
};

// The game application of the run, none outside its lifetime.
extern eGameApplication* theGameApplication;

// Installs the application's hooks of theGameFlowHooks: the program's
// application factory, the hero and restart requests.
void installGameApplicationHooks();

// The game flow's registration: the product application, the camera, frame
// log, hero and progress seams and the program's factory.
void registerZib2Classes();

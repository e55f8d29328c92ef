#pragma once
// The root of a level (eScene): a pivot named "Scene Root" that owns the
// level's collision manager and event system (eCollisionMgr and eEventSys by
// value), its script actors (in the scene tree's order: removal keeps the rest
// in place), the background and ambient colours, its description and the lists
// of post-update callbacks (ePostUpdateCallback) and commitables (eCommitable);
// the tick; currentStep. Exactly one scene is current at a time (getCurrent;
// eKeepCurrentScene); constructing one makes it current. detachAll takes the
// first child while there is one, the child dying once the array is whole, and
// gathers the children's flags once at the end.
//
// scene/SceneDraw.cpp: the whole-scene frame, eScene::draw (ambient, frame
// begin, one matrix push around drawPasses, the view reloaded for the one-frame
// debug shapes, frame end, the closing line of a '^' dump, which then switches
// '^' off) and eScene::drawPasses (pass 1, pass 2, the debug pass under 'w',
// one traversal without pass bits under '"', disabled nodes under 'v'; the cull
// face back to GL_BACK).
#include "collision/CollisionMgr.h"
#include "jix/EventSys.h"
#include "scene/Pivot.h"

class eScene;
class eObserver;

// Called after every scene update. The scene does not own it: a callback
// that dies takes itself out of the scene it is registered with, so the scene
// never calls a dead object. A callback is registered with one scene at a time.
class ePostUpdateCallback {
 public:
  virtual void postUpdate() = 0;
  // The scene it is registered with, null when none.
  eScene* registeredIn() const { return _registeredIn; }

 protected:
  ePostUpdateCallback() = default;
  ePostUpdateCallback(const ePostUpdateCallback&) {}
  ePostUpdateCallback& operator=(const ePostUpdateCallback&) { return *this; }
  ~ePostUpdateCallback();

 private:
  friend class eScene;
  eScene* _registeredIn = nullptr;
};

// Called when the scene stores its restart state; not owned, as above.
class eCommitable {
 public:
  virtual void commit() = 0;

 protected:
  eCommitable() = default;
  eCommitable(const eCommitable&) {}
  eCommitable& operator=(const eCommitable&) { return *this; }
  ~eCommitable();

 private:
  friend class eScene;
  eScene* _registeredIn = nullptr;
};

class eScene : public ePivot {
  E_DECLARE_CLASS(eScene);

 public:
  static eScene* getCurrent();
  static void setCurrent(eScene* scene);
  // The current scene's last step, in 1/30 s; 0 without a scene.
  static float currentStep();

  eScene();
  ~eScene() override;

  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) override;
  void commit() override;
  void resume() override {}
  void pause() override {}
  void reset(eAnimate* ctx) override;

  // The tick, dt and time in 1/30 s: due delayed actions, the node tree, then
  // the post-update callbacks (including those added during this step).
  void update(float dt, float time);
  using ePivot::update;

  // One frame through the observer: ambient colour, frame begin, the passes
  // inside one matrix push, the one-frame debug shapes in the view, frame end.
  void draw(eDrawContext& ctx, eObserver* observer);
  // Pass 1 (opaque), pass 2 (transparent), the debug pass 3 under 'w'; one
  // traversal of every pass under '"'; disabled nodes too under 'v'.
  void drawPasses(eDrawContext& ctx, eObserver* observer);

  void addPostUpdateCallback(ePostUpdateCallback* callback);
  void removePostUpdateCallback(ePostUpdateCallback* callback);
  void removePostUpdateCallbackAt(int32_t i);  // keeps a running update's place
  void addCommitable(eCommitable* commitable);
  void removeCommitable(eCommitable* commitable);
  // Actors enter and leave the list as they are attached into and detached from the scene.
  void addActor(ePivot* actor);
  void removeActor(ePivot* actor);
  // Detaches every child, then restarts the collision manager's index allocation.
  void detachAll();
  // Rebuilds every registered box's overlap list from the pair records (old archives).
  void rebuildOverlapLists();

  const ePoint3& getBgColor() const { return _bgColor; }
  eCollisionMgr& getCollisionMgr() { return _collisionMgr; }
  eEventSys& getEventSys() { return _eventSys; }

  eCollisionMgr _collisionMgr;
  eEventSys _eventSys;
  ePoint3 _bgColor{0.5f, 0.5f, 0.5f};
  float _ambient[4] = {0, 0, 0, 0};
  eString _description;
  eString _source;
  TArray<eRef<ePivot>> _actors;  // every actor is a pivot
  TArray<ePostUpdateCallback*> _postUpdateCallbacks;
  int32_t _runningCallback = -1;  // the callback update is running, -1 outside update
  TArray<eCommitable*> _commitables;
};

// Loading a scene file makes the loaded scene current: code that loads one
// holds this for its whole work, and the scene that was current before is
// current again at its end (none if none was).
class eKeepCurrentScene {
 public:
  eKeepCurrentScene() : _previous(eScene::getCurrent()) {}
  ~eKeepCurrentScene() { eScene::setCurrent(_previous); }
  eKeepCurrentScene(const eKeepCurrentScene&) = delete;
  eKeepCurrentScene& operator=(const eKeepCurrentScene&) = delete;

 private:
  eScene* _previous;
};

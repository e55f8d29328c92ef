#pragma once
// The base of the one application object of the run (eApplication, an eObject
// without a class record; theApplication, eApplication::IC). The window shell
// hands it every GLUT callback and every frame; it owns the scene that is
// simulated and drawn, the draw context and the observer, pauses, freezes and
// single-steps the game, and offers the command line to every class. The game
// application of the game flow (eGameApplication, eZib2Gamelet) derives from it
// and overrides its virtual operations (createObserver, onKey, update, present,
// openInput, tick, draw, loadObserver, saveObserver, parseOwnOption, init,
// restart, endFrame, loadScene, ..). Beside it: ePostDrawCallback,
// unloadMaterials and the frame times lastFrameTime, lastUpdateTime,
// lastDrawTime. Main thread only.
//
// ApplicationFrame.cpp: update (Steam, input, then game time in n = ceil(scaled
// × 25) sub-steps of tick, each at most 1/25 s, unless frozen or the overlay is
// shown and no single step is due; the draw every frame), tick (scene and
// draw-context animation time in 1/30 s), draw (the scene through getObserver,
// then the post-draw callbacks), present (the voices with the current scene's
// clock, the swap). ApplicationObserver.cpp: createObserver ("$observer", last
// child of the scene), the presets, the observer file "observer.ar" through
// render/ObserverFile (writes land in the save folder), the mouse drag and
// wheel. Options: parseOwnOption, then broadcastToClasses; the WARNING line for
// options nobody took (not for "-fluffy"). loadScene refuses a scene archive
// whose root is no scene (fatal "archive '...' holds no scene").
// ApplicationKeys.cpp: onKey counts codes below 4096 in the debug-key table and
// acts on the base's keys (freeze, quit, single step, game speed up to
// kMaxTimeScale, digits play track n while 'r' is on, the draw-context
// switches, the box-tree level, the script and node dumps to the log, 'j'
// writes kSceneDumpFileName through writeFile into the save folder, restart,
// the observer presets and views, F2/F3 the observer file).
// ApplicationOverlay.cpp: profilerSample (each update before the
// time-stands-still test: one sample unless frozen in the mode '\' mod 13 picks
// — 0 times, 9 script counters, 10 collision counters, others the probes — the
// pad trails, the frame-rate statistics always), drawOverlay at the end of draw
// ('F' mod 4: graph, geometry block, graph with the time line, draw statistics
// and the live-instance counters, nothing; the time-scale and build lines; 'T'
// the texture sheet), drawProfiler (the 640 by 480 graph, 'M' scale, 'E'
// labels, '#' pad trails, 'd' hides it).
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class eDrawContext;
class eNode;
class eObserver;
class eScene;

// Called after each scene draw with the frame's draw context. The application
// keeps plain pointers: a registered object removes itself before it dies.
class ePostDrawCallback {
 public:
  virtual void postDraw(eDrawContext* context) = 0;

 protected:
  ~ePostDrawCallback() = default;
};

class eApplication : public eObject {
 public:
  // Live instances (the statistics overlay prints them).
  static int32_t IC;

  // Needs the game window (its GL context current): opens the draw context
  // and the sound device.
  eApplication();
  ~eApplication() override;
  eApplication(const eApplication&) = delete;
  eApplication& operator=(const eApplication&) = delete;

  // A new observer "$observer", the last child of the scene, at the preset.
  virtual void createObserver();
  // A character code, or 4096 plus a GLUT special key. Codes below 4096
  // count in the debug-key table; the base's own debug keys act.
  virtual void onKey(int32_t key);
  virtual void onPassiveMotion(int32_t x, int32_t y);
  // Zooms the observer: along its view axis, or the orthographic bounds.
  virtual void onWheel(int32_t notches);
  // Left button turns, right moves, middle pans the observer.
  virtual void onMotion(int32_t x, int32_t y);
  virtual void onButtonDown(int32_t button, int32_t x, int32_t y);
  virtual void onButtonUp(int32_t button, int32_t x, int32_t y);
  virtual void beginFrame();
  // The frame: Steam, input, the sub-steps of dt (seconds), the draw.
  virtual void update(float dt);
  // The sound update with the current scene's clock, then the buffer swap.
  virtual void present();
  // Before the main loop: the input devices, then the scene's preparation.
  virtual void openInput();
  virtual void onQuit();
  virtual void prepareDraw();
  // One sub-step, both in seconds.
  virtual void tick(float step, float time);
  virtual void draw();
  // "observer.ar" in the media folder.
  virtual void loadObserver();
  virtual void saveObserver();
  virtual eObserver* getObserver();
  // The application's own options come first; true takes the option.
  virtual bool parseOwnOption(eString option);
  // Offers argv[1..] to parseOwnOption, then to every registered class.
  virtual void parseOptions(int argc, char** argv);
  virtual bool init();
  // Back to the start: one-frame shapes, static gadgets, game time, scene;
  // then the actors that kept their state put back what they show.
  virtual void restart();
  virtual void endFrame();
  virtual eString getName();
  // A scene archive below the build folder becomes the scene.
  virtual void loadScene(const char* name);
  virtual void beforeLoadScene();

  // May add the same object twice; the list does not own it.
  void addPostDrawCallback(ePostDrawCallback* callback);
  // Removes the first entry equal to it; an empty list gives its storage back.
  void removePostDrawCallback(ePostDrawCallback* callback);
  const TArray<ePostDrawCallback*>& getPostDrawCallbacks() const { return _postDrawCallbacks; }

  // Node pause of every node and the scene's player; pausing keeps game time running.
  void pause();
  void resume();
  void togglePause();
  // Freezing stops game time; single steps advance whole frames while frozen.
  void toggleFreeze();

  // The level loader's scene load: the observer and scene dropped, the
  // archive loaded, its proxies resolved.
  void loadLevelScene(const char* path, int32_t proxyDepth, bool proxyFlag);
  void resetStatistics();
  // Each frame: one profiler sample unless frozen, and the frame-rate statistics.
  void profilerSample(float dt);
  // The graph of the profiler series over the frame (debug key 'F').
  void drawProfiler(eDrawContext* context);
  // The statistics overlay after the post-draw callbacks: 'F' picks graph,
  // geometry block, graph with counters or nothing; time scale, build, 'T'.
  void drawOverlay();

  void makeObserverPerspective();
  void makeObserverOrthographic();
  void resetObserver();

  eRef<eObserver> _observer;
  eRef<eDrawContext> _drawContext;
  eRef<eScene> _scene;
  float _timeScale = 1;
  // The keys raise the time scale no further: the sub-step count of a frame
  // stays an int32 and a frame of the longest length the shell measures
  // (1/10 s) runs at most 2560 sub-steps.
  static constexpr float kMaxTimeScale = 1024;
  bool _showBuild = false;
  TArray<ePostDrawCallback*> _postDrawCallbacks;
  float _minFps = 999, _maxFps = 0;
  float _averageFps = 0;
  int32_t _framesCounted = 0;
  float _averageStart = 0;
  float _wallTime = 0;
  int32_t _profileSamples = 0;
  float _gameTime = 0;
  float _stepLength = 0;
  int32_t _mouseButtons = 0;
  int32_t _mouseY = 0, _mouseX = 0;
  int32_t _passiveX = -1000, _passiveY = -1000;
  bool _paused = false;
  int32_t _singleSteps = 0;
  bool _frozen = false;
  int32_t _seconds = 0;

 private:
  // The observer follows the mouse only without a camera controller.
  eObserver* freeObserver();
};

// The one application of the run, none outside its lifetime.
extern eApplication* theApplication;

// Releases the GL objects of every geometry below root and the textures of
// its material (quit, device loss). A null root does nothing.
void unloadMaterials(eNode* root);

// Times of the last frame, in seconds: the frame time the update was given,
// the last sub-step's scene update and the last draw (the profiler reads them).
extern float lastFrameTime;
extern float lastUpdateTime;
extern float lastDrawTime;

// The scene dump of the debug key 'j', in the save folder.
inline constexpr const char* kSceneDumpFileName = "scene_dump.esd";

// Installs the observer seam of rendering: billboards face the application's observer.
void installApplicationHooks();

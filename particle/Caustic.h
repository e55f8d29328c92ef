#pragma once
// Underwater light (eCaustic): at every begin one new shared texture is put
// into the first map (map 0) of every ear-walk material of the current scene,
// that is every geometry material whose surface property is 3 and whose map 0
// is set. Its bitmap steps through a cycle of 32 caustic frames
// ("misc/caustic/caust00.tga" .. "caust31.tga", loaded through the scene cache)
// as the scene runs: update moves the phase by 1.2 a tick modulo 32 and points
// the texture at frame trunc(phase), so that every surface of those materials
// flickers together, wherever it is. The draw context binds a texture object
// again only after another one, so the new frame shows once anything else was
// bound in between. Main thread.
#include <cstdint>

#include "core/lang/Ref.h"
#include "jix/Gadget.h"
#include "render/Bitmap.h"
#include "render/Texture.h"

class eCaustic : public Gadget {
  E_DECLARE_CLASS(eCaustic);

 public:
  static constexpr int32_t kFrames = 32;
  // Frames per tick of 1/30 s: one cycle lasts 32 / 1.2 ticks.
  static constexpr float kFramesPerTick = 1.2f;

  eCaustic();
  ~eCaustic() override;

  // Scripts can only declare it: nothing on "enum", no message handled.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Loads the frames "misc/caustic/caust00.tga" .. "caust31.tga" and
  // installs a new texture showing frame 0 (once per begin: a second begin
  // installs another). Materials keep the texture after the gadget dies.
  void begin(Actor* actor, State* state) override;
  // The phase moves on by the step and the texture shows its frame.
  void update(eAnimate& player) override;

  eRef<eBitmap> _frames[kFrames];
  eRef<eTexture> _texture;
  float _phase = 0;  // frame position in [0, 32)
};

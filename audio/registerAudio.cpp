// Registration of the audio classes, in class-table order; the emitters fill
// the application's sound calls (the device and the per-frame voice calls)
// and the scene's (sound keys, the scene's ambient emitter, the level load's
// sample fetch), and the music manager joins the static pool with the
// master volumes.
#include "app/AudioServices.h"
#include "audio/EmitterKinds.h"
#include "audio/MusicManager.h"
#include "audio/SoundDevice.h"
#include "audio/SoundGadget.h"
#include "audio/Speech.h"
#include "audio/Translation.h"
#include "audio/Voice.h"
#include "core/lang/TypeInfo.h"
#include "scene/LevelHooks.h"
#include "scene/SceneHooks.h"

void registerAudioClasses() {
  const eTypeInfo* const classes[] = {
      &eListener::typeInfo,         &eMusicManager::typeInfo,  &eSnd::typeInfo,           &eSndEmiter::typeInfo,
      &eSndEmiterAmb::typeInfo,     &eSndEmiterBox::typeInfo,  &eSndEmiterDir::typeInfo,
      &eSndEmiterOmni::typeInfo,    &eSoundCallback::typeInfo, &eSoundCtrl::typeInfo,
      &eSpeechSoundCallback::typeInfo, &eStaticSnd::typeInfo,  &eTranslationTable::typeInfo,
      &eTranslationTableItem::typeInfo,
  };
  for (const eTypeInfo* record : classes) Object::registerTypeInfo(record);

  theAudioHooks.initSoundDevice = [](eWindowHandle window, int32_t, int32_t, int32_t) {
    eAudio::initSoundDevice(uintptr_t(window));
  };
  theAudioHooks.markVoicesForUpdate = VirtualSound::beginSoundFrame;
  theAudioHooks.updateVoices = VirtualSound::updateUnappliedSounds;
  theAudioHooks.releaseAllSamples = eAudio::releaseAllSamples;
  theAudioHooks.shutdownSoundDevice = eAudio::shutdownSoundDevice;
  theSceneHooks.removeSoundKeys = [](eNode* emitter) { static_cast<eSndEmiter*>(emitter)->removeControllers(); };
  theSceneHooks.newAmbientSoundEmitter = []() -> eNode* { return new eSndEmiterAmb; };
  theLevelHooks.fetchEmitterSamples = [](eNode* emitter) { static_cast<eSndEmiter*>(emitter)->prepareControllers(); };
  linkMusicManager();
}

#pragma once
// Speech lines: the sound gadgets marked as speech are listed when they begin
// (the pending list of speech gadgets: uncounted; a gadget is listed once and
// leaves it in end; eSnd::clearPendingSpeech when a level is left), and the
// level load (eSnd::loadPendingSpeech, its step after the pack's alignment)
// renames each line to the current language's recording (speechFileName:
// "voices_<lang>\...<id>pc.wav", the 31 platform line ids), applies the
// persistent-value gate (theGameFlowHooks getPersistentFloat, null: 0) and
// loads it from the level's pack with getSample(name, true, skip), with the
// peak envelope the talking heads follow. A line fades in and out through its
// callback (eSpeechSoundCallback: 0.85/0.15 easing, ends below 0.01).
#include <string>

#include "audio/Emitter.h"

// Eases the sound's volume towards the target by 0.15 of the gap each
// update; below 0.01 the sound ends.
class eSpeechSoundCallback : public eSoundCallback {
  E_DECLARE_CLASS(eSpeechSoundCallback);

 public:
  bool update(eSound* sound, eAnimate* ctx, float t1, float t2) override;

  float _targetVolume = 1;
  float _currentVolume = 1;
};

// The recording of a speech wave in a language: the name in small letters
// cut after the first known line id it holds, with "pc.wav" after the id and
// '\' for '/', then its first six characters ("voices") replaced by
// "voices_" and the language code.
std::string speechFileName(const char* wave, const char* language);

class eSnd;
// The list of speech lines waiting for the level load (eSnd's begin and
// end); a line is listed once.
void listPendingSpeech(eSnd* line);
void unlistPendingSpeech(eSnd* line);

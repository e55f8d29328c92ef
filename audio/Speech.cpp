/*
 * Turns a speech gadget's wave name into its language's recording and keeps the list of speech
 * gadgets waiting for the level load. loadPendingSpeech runs each listed gadget's loadSpeech in
 * listing order and then empties the list, so a line is not loaded twice. unlistPendingSpeech and
 * clearPendingSpeech drop entries without loading them.
 */
#include "audio/Speech.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "app/GameServices.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "audio/SoundGadget.h"
#include "core/Lang.h"

E_DEFINE_CLASS(eSpeechSoundCallback, "eSpeechSoundCallback", 0x09993556, &eSoundCallback::typeInfo, zeroFilled,
               noHandler)

namespace {

// The lines recorded anew for this platform, searched in this order.
const char* const kSpeechIds[] = {
    "beaver_10",  "beaver_11",  "beaver_19",  "pelican_07", "firefly_03", "firefly_07", "firefly_22", "firefly_23",
    "firefly_25", "firefly_31", "firefly_36", "firefly_39", "firefly_40", "firefly_41", "firefly_42", "firefly_56",
    "firefly_60", "firefly_65", "firefly_69", "firefly_71", "firefly_85", "firefly_87", "firefly_91", "firefly_92",
    "firefly_94", "firefly_95", "parrot_11",  "parrot_19",  "turtle_06",  "turtle_08",  "beaver_12",
};

// Not counted: a gadget leaves the list when it ends, and leaving a level
// empties it.
std::vector<eSnd*> pendingSpeech;

// The integer part; values beyond the range of int32_t (and NaN) name no
// persistent value and give -1.
int32_t wholePart(float x) { return x > -2147483648.0f && x < 2147483648.0f ? int32_t(x) : -1; }

}  // namespace

bool eSpeechSoundCallback::update(eSound* sound, eAnimate*, float, float) {
  // Volume is only written while it differs from the target. Easing from 1 towards a target of 0
  // goes 1, 0.85, 0.7225 and so on, and falls below 0.01 after 29 updates.
  if (_currentVolume != _targetVolume) {
    _currentVolume = 0.85f * _currentVolume + 0.15f * _targetVolume;
    sound->setVolume(_currentVolume);
  }
  // This check also runs when the volume already equals the target, so a target below 0.01 ends
  // the line once it is reached.
  if (_currentVolume < 0.01f) {
    _currentVolume = 0;
    sound->setVolume(0);
    return false;
  }
  return true;
}

std::string speechFileName(const char* wave, const char* language) {
  std::string name(wave);
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  // The first id in list order that occurs anywhere in the name wins, and the name is cut after
  // it. For example "Voices/Beaver_10.wav" becomes "voices/beaver_10pc.wav". A name holding no id
  // keeps its own ending.
  for (const char* id : kSpeechIds) {
    const size_t at = name.find(id);
    if (at == std::string::npos) continue;
    name = name.substr(0, at) + id + "pc.wav";
    break;
  }
  std::replace(name.begin(), name.end(), '/', '\\');
  // Continuing the example with language "en": "voices\beaver_10pc.wav" loses its first six
  // characters and gives "voices_en\beaver_10pc.wav". A name of six characters or fewer gives
  // "voices_" and the language alone.
  return std::string("voices_") + language + (name.size() > 6 ? name.substr(6) : std::string());
}

// ---- the pending list of eSnd

void eSnd::loadSpeech() {
  _wave = eString(speechFileName(_wave.c_str(), theLang.getLanguage().c_str()).c_str());
  bool skip = false;
  // The gate compares integer parts only. With ID 12.7 and an expected value of 3, a stored value
  // of 3.9 at 12 loads the line and 4 skips it. With no hook the stored value counts as 0.
  if (_persistantFloatID >= 0) {
    const float value =
        theGameFlowHooks.getPersistentFloat ? theGameFlowHooks.getPersistentFloat(wholePart(_persistantFloatID)) : 0;
    skip = wholePart(value) != wholePart(_persistantFloatValue);
  }
  _speechSample = eAudio::getSample(_wave.c_str(), true, skip);
  _speechCallback = new eSpeechSoundCallback;
}

void eSnd::loadPendingSpeech() {
  for (eSnd* line : pendingSpeech) line->loadSpeech();
  pendingSpeech.clear();
}

void eSnd::clearPendingSpeech() { pendingSpeech.clear(); }

int32_t eSnd::pendingSpeechCount() { return int32_t(pendingSpeech.size()); }

void listPendingSpeech(eSnd* line) {
  // The linear search keeps a gadget that begins twice from being loaded twice.
  if (std::find(pendingSpeech.begin(), pendingSpeech.end(), line) == pendingSpeech.end()) pendingSpeech.push_back(line);
}

void unlistPendingSpeech(eSnd* line) { std::erase(pendingSpeech, line); }

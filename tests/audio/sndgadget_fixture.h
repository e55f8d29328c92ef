#pragma once
// The footstep, sound-gadget and speech tests' setting: the positional-sound
// setting with every footstep sample of the built-in table on disk, a
// current scene holding one actor at the origin with a bare state, and the
// language, the persistent-value hook and the pending speech list put back.
#include <string>

#include "app/GameServices.h"
#include "audio/SoundGadget.h"
#include "audio/Speech.h"
#include "audio/Translation.h"
#include "core/Lang.h"
#include "core/io/LoadTest.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/Property.h"
#include "jix/State.h"
#include "scene/Scene.h"
#include "tests/audio/emitter_fixture.h"

class SndGadgetTest : public EmitterSoundTest {
 protected:
  void SetUp() override {
    EmitterSoundTest::SetUp();
    _savedLang = theLang;
    theLang = eLang();
    theLang.setLanguage(eString("en"));
    _savedPersistentFloat = theGameFlowHooks.getPersistentFloat;
    _previousScene = eScene::getCurrent();
    eScene::setCurrent(scene);
    // Every name of the table: loading a base loads its variants.
    for (const eTranslationTableItem* item : footstepTable()._items)
      for (const eString& name : item->_names)
        if (!name.isEmpty()) writeSampleFile(name.c_str());
  }
  void TearDown() override {
    eSnd::clearPendingSpeech();
    actor = nullptr;
    scene = nullptr;
    eScene::setCurrent(_previousScene);
    theGameFlowHooks.getPersistentFloat = _savedPersistentFloat;
    theLang = _savedLang;
    EmitterSoundTest::TearDown();
  }

  // "sound/<name>" (a '\' becomes a folder), a one-shot or looping 16-bit
  // sample of `count` frames.
  void writeSampleFile(std::string name, bool looped = false, uint32_t count = 2205) {
    for (char& c : name)
      if (c == '\\') c = '/';
    writeLevelWav(_folders.root() + "sound/" + name, 8000, count, looped);
  }
  // A text of the state's section (the gadget's name), as a script's prop.
  void prop(const char* gadget, const char* key, const char* text) {
    state->setStringProperty(eString(gadget), new StringProperty(eString(key), eString(text)));
  }
  template <class G = eSnd>
  eRef<G> gadget(const char* name) {
    eRef<G> g = new G;
    g->setName(eString(name));
    return g;
  }
  // Sends a message without or with an eFloat; the dispatcher's answer.
  static int32_t send(eSnd* g, const char* name) {
    eMsg message{eString(name)};
    return g->getTypeInfo()->dispatcher(g, &message);
  }
  static int32_t send(eSnd* g, const char* name, float value) {
    eRefMsg message(eString(name), new eFloat(value));
    return g->getTypeInfo()->dispatcher(g, &message);
  }

  eRef<eScene> scene = new eScene;
  eRef<Actor> actor = new Actor(eString("talker"), scene);
  eRef<State> state = new State(eString("Talker"), nullptr);

 private:
  eLang _savedLang;
  float (*_savedPersistentFloat)(int32_t) = nullptr;
  eScene* _previousScene = nullptr;
};

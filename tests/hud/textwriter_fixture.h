#pragma once
// Text writers in a scene with the overlay "OrthoNode", the solid font as the
// default font and a one-language table whose tags translate to letters of
// the solid font (every glyph 20 units wide at size 1, the space 10). The
// writers are begun by hand for an owner that counts "textFinished"; the
// scene's step is the writer's time step. The language table, the current
// scene and the shared lines are put back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/Lang.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "hud/LetterWriter.h"
#include "hud/Ortho2D.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "tests/hud/font_fixture.h"
#include "tests/support/language_file.h"

// An actor that counts the "textFinished" events it hears.
class TextWriterOwner : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* message) override {
    if (message->is("textFinished")) ++finished;
    return Actor::handleMessage(message);
  }
  int32_t finished = 0;
};

class TextWriterTest : public DefaultSolidFontTest {
 protected:
  void SetUp() override {
    DefaultSolidFontTest::SetUp();
    savedLang = theLang;
    const std::string file = englishLanguageFile({
        {"HELLO", "AAAA"},
        {"WORLD", "BBB"},
        {"EMPTY", ""},
        // 30 + 26 glyphs at size 0.5 (10 units each) from x 50: two lines.
        {"TWO", std::string(30, 'A') + " " + std::string(26, 'B')},
        {"THREE", std::string(30, 'A') + " " + std::string(30, 'B') + " " + std::string(30, 'C')},
        {"TEN", std::string(10, 'A')},
        {"BARS", "AAA|BBB|CCC"},
        {"WIDE", std::string(70, 'W')},
        {"LONG", std::string(60, 'L')},
        {"FORTY", std::string(40, 'F')},
        {"FOURHUNDRED", std::string(400, 'H')},
        {"SPACES", "   "},
    });
    theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
    overlay->setName(eString("OrthoNode"));
    overlay->attachTo(scene, -1);
    scene->_lastStep = 1;
  }
  void TearDown() override {
    for (const eRef<eTextWriterEx>& w : {writer, second})
      if (w && w->_owner) w->end(w->_owner, nullptr);
    writer = nullptr;
    second = nullptr;
    theLang = savedLang;
    DefaultSolidFontTest::TearDown();
  }

  // A begun letter-by-letter writer of the owner.
  eRef<eTextWriterEx> begun(Actor* actor) {
    eRef<eTextWriterEx> w = new eTextWriterEx;
    w->setName(eString("writer"));
    w->begin(actor, nullptr);
    return w;
  }
  void beginWriter() { writer = begun(owner); }
  int32_t tell(eTextWriter* w, const char* name) {
    eMsg m{eString(name)};
    return w->handleMessage(&m);
  }
  int32_t tell(eTextWriter* w, const char* name, const char* text) {
    eRefMsg m(eString(name), new eString2(eString(text)));
    return w->handleMessage(&m);
  }
  int32_t tell(eTextWriter* w, const char* name, float value) {
    eRefMsg m(eString(name), new eFloat(value));
    return w->handleMessage(&m);
  }
  // Updates of the scene step dt.
  void updates(int32_t n, float dt) {
    scene->_lastStep = dt;
    for (int32_t i = 0; i < n; ++i) writer->postUpdate();
  }
  static eTextField* line(int32_t i) { return textWriterLines.lines[i]; }
  // The alpha of a glyph of a line as drawn.
  static float alphaOf(int32_t lineIndex, int32_t glyph) {
    eTextField* field = line(lineIndex);
    return field->colors(field->current())[4 * glyph].w;
  }
  static bool enabled(int32_t i) { return line(i)->_flags & NF_ENABLED; }

  eLang savedLang;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eRef<eOrtho2D> overlay = new eOrtho2D;
  eRef<TextWriterOwner> owner = new TextWriterOwner(eString("talker"), scene);
  eRef<eTextWriterEx> writer, second;
};

/*
 * Appends the story's part to the frame log. A movie is reported once: a static count of plays
 * seen is compared with the player's latest play record. The rest is read from the actor
 * "snowman": its innermost state and the gadgets it carries, each printed only while it shows.
 * printWriter splits the letter writer's pending text over its two screen lines and counts each
 * line's fully opaque glyphs with fullGlyphs.
 */
#include "zib2/StoryLog.h"

#include <cstdio>
#include <string>

#include "hud/AskYesNo.h"
#include "hud/AviPlayer.h"
#include "hud/CinemaMode.h"
#include "hud/LetterWriter.h"
#include "hud/PowerBar.h"
#include "hud/ScreenCounter.h"
#include "hud/TextField.h"
#include "hud/TimerGadget.h"
#include "jix/Actor.h"
#include "platform/text16.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "zib2/FrameLogScene.h"
#include "zib2/game/LevelList.h"

namespace {

// Plays already reported; starting at 0, the first play record with a higher count prints one
// movie line.
int32_t moviesLogged = 0;

// Glyphs of the field at full opacity.
int32_t fullGlyphs(const eTextField* field) {
  // Each glyph owns four colour entries; only the first of each is read, and the count guard stops
  // at a short colour array.
  const TArray<ePoint4>& colours = field->colors(field->current());
  int32_t n = 0;
  for (int32_t g = 0; g < field->glyphCount() && 4 * g < colours.count; ++g) n += colours[4 * g].w >= 1;
  return n;
}

void printWriter(const eTextWriterEx* writer) {
  if (writer->_idle) return;
  int32_t from = 0;
  for (int32_t i = 0; i < 2; ++i) {
    const eTextField* field = textWriterLines.lines[i].get();
    if (!field || (i == 1 && writer->_lineGlyphs[1] == 0)) return;
    std::u16string text(writer->_pending.c_str() + from, size_t(writer->_lineLength[i]));
    from += writer->_lineLength[i];
    while (!text.empty() && text.back() == u' ') text.pop_back();
    std::printf(" line \"%s\" %i/%i", utf16ToUtf8(text.c_str()).c_str(), fullGlyphs(field), field->glyphCount());
  }
}

}  // namespace

void printStoryLog(const FrameLogScene& scene) {
  // Two plays between frames yield one line, with the outcome of the last play only.
  if (const eAviPlayEnd& movie = aviLastPlay(); movie.plays != moviesLogged) {
    moviesLogged = movie.plays;
    std::printf(" movie %s", movie.skipped ? "skipped" : "ended");
    std::fprintf(stderr, "movie %s after %u ms\n", movie.skipped ? "skipped" : "ended", movie.ms);
  }
  // Without the teller, only the movie line above can appear.
  Actor* teller = scene.named<Actor>("snowman");
  if (!teller) return;
  if (const int32_t depth = teller->_activePath.count; depth > 0)
    std::printf(" story %s", teller->_activePath.states[depth - 1]->_name.c_str());
  // The game's crystal counter, which the story's crystals add to.
  std::printf(" crystals %i", theGame.getCounter(1));
  // A band on the screen, sliding in or out too.
  if (const auto* cinema = static_cast<eCinemaMode*>(teller->findGadget(&eCinemaMode::typeInfo));
      cinema && cinema->bandDrawn())
    std::printf(" cinema");
  if (const auto* writer = static_cast<eTextWriterEx*>(teller->findGadget(&eTextWriterEx::typeInfo)))
    printWriter(writer);
  if (const auto* ask = static_cast<eAskYesNo*>(teller->findGadget(&eAskYesNo::typeInfo)); ask && ask->_laidOut)
    std::printf(" ask %i", ask->_selection);
  if (const auto* clock = static_cast<eTimerGadget*>(teller->findGadget(&eTimerGadget::typeInfo));
      clock && clock->_visible)
    std::printf(" timer %s", eTimerGadget::formatTime(clock->_time).c_str());
  if (const auto* counter = static_cast<eScreenCounter*>(teller->findGadget(&eScreenCounter::typeInfo));
      counter && counter->_visible)
    std::printf(" counter %i", counter->_count);
  if (const auto* meter = static_cast<ePowerBar*>(teller->findGadget(&ePowerBar::typeInfo));
      meter && meter->_barMesh && (meter->_barMesh->_flags & NF_VISIBLE))
    std::printf(" meter %g", double(meter->_fill->_target));
  // The plain writer's icon (the letter writer is a writer too).
  for (const eRef<Gadget>& gadget : teller->_gadgets)
    if (gadget && gadget->getTypeInfo() == &eTextWriter::typeInfo)
      if (const int32_t icon = static_cast<const eTextWriter*>(gadget.get())->_icon; icon > 0)
        std::printf(" icon %i", icon);
}

// What the game flow, audio and the HUD rely on of the engine beneath them,
// pinned where they read it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "core/Lang.h"
#include "core/io/FS.h"
#include "core/io/MemoryCard.h"
#include "core/lang/String.h"
#include "core/math/Random.h"
#include "scene/Group.h"
#include "scene/Scene.h"
#include "tests/support/search_folders.h"

namespace {

// A language file of one language, as UTF-16LE with CR LF line ends.
std::string contractLangFile(const std::u16string& text) {
  // Each '\n' gets a '\r' before it. The units are then copied out two bytes each, in the host's
  // byte order.
  std::u16string units;
  for (char16_t c : text) {
    if (c == u'\n') units += u'\r';
    units += c;
  }
  return std::string(reinterpret_cast<const char*>(units.data()), units.size() * 2);
}

// Copies length() units rather than stopping at a terminator.
std::u16string contractWide(const eWString& s) { return std::u16string(s.c_str(), size_t(s.length())); }

TEST(EngineContract, TextsPathsAndTheMemoryCard) {
  // Sound paths are written with '/' and opened with '\'.
  eString path("zib/steps/a.wav");
  // replace returns how many characters it changed, here the two slashes.
  EXPECT_EQ(path.replace('/', '\\'), 2);
  EXPECT_STREQ(path.c_str(), "zib\\steps\\a.wav");

  eLang lang;
  const std::string bytes =
      contractLangFile(u"[lang/settings]\ncount = 1\nlang1 = en\n[a]\nen = \"A\"\n[b]\nen = \"B\"\n");
  lang.loadMemory("lang.ini", bytes.data(), int32_t(bytes.size()));
  // With one language loaded, the "en" texts are the ones convert returns.
  EXPECT_EQ(contractWide(lang.convert("a#b")), u"AB") << "tags joined by '#' join their texts";
  EXPECT_TRUE(lang.hasText("a#b"));
  EXPECT_FALSE(lang.hasText("a#missing")) << "asked, not fatal";

  // These are the memory card's fixed answers: status 2 for slot 0, and INT32_MAX as its free
  // space.
  EXPECT_EQ(theMC.getStatus(0), 2);
  EXPECT_EQ(theMC.getFreeSpace(), 2147483647);
}

TEST(EngineContract, TheRandomSequenceFromItsStartingSeed) {
  // The global seed is saved and restored so this fixed sequence leaves other tests' random draws
  // unchanged.
  const uint32_t saved = g_randomSeed;
  g_randomSeed = 18;
  const float expected[] = {0.0014862f, 0.0699291f, 0.7306128f};
  for (float value : expected) EXPECT_NEAR(nextRandom(), value, 5e-7f);
  g_randomSeed = saved;
}

// Removes another callback when it runs.
class RemovingCallback : public ePostUpdateCallback {
 public:
  // Counts each of its runs and, when other is set, removes that callback from the current scene
  // while the scene's callbacks are still being run.
  void postUpdate() override {
    ++runs;
    if (other) eScene::getCurrent()->removePostUpdateCallback(other);
  }
  ePostUpdateCallback* other = nullptr;
  int32_t runs = 0;
};

TEST(EngineContract, ChildrenAtTheFrontAndCallbacksRemovedWhileRunning) {
  eScene* previous = eScene::getCurrent();
  {
    eRef<eScene> scene = new eScene;
    eNode* last = new eNode(eString("last"), scene);
    eRef<eNode> first = new eNode(eString("first"), nullptr);
    // last was attached when it was built; inserting first at index 0 must put it ahead of last.
    scene->attachChild(first, 0);
    ASSERT_EQ(scene->childCount(), 2);
    EXPECT_EQ(scene->childAt(0), first.get());
    EXPECT_EQ(scene->childAt(1), last);

    RemovingCallback remover, removed;
    remover.other = &removed;
    scene->addPostUpdateCallback(&remover);
    scene->addPostUpdateCallback(&removed);
    // remover was added first, so it runs first and removes removed before removed's turn. Over
    // two updates remover counts 2 and removed counts 0.
    scene->update(0.04f, 0.04f);
    scene->update(0.04f, 0.08f);
    EXPECT_EQ(remover.runs, 2);
    EXPECT_EQ(removed.runs, 0);
    // remover lives on the stack, so it is taken off the scene's list before the block ends.
    scene->removePostUpdateCallback(&remover);
  }
  // Puts back whichever scene was current before the block, whatever the block left current.
  eScene::setCurrent(previous);
}

TEST(EngineContract, AnEmptyFileIsFatalToRead) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("engine-contract"));
  std::ofstream(folders.root() + "empty.txt").flush();
  // EXPECT_EXIT runs the block in a child process. dup2 sends stdout into stderr, so the fatal
  // message is matched whichever stream prints it.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        int32_t size = 0;
        eFS::loadFile("empty.txt", &size, false);
      },
      testing::ExitedWithCode(1), "file 'empty.txt' was null - not reading");
  folders.leave();
}

}  // namespace

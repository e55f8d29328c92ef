#pragma once
// Shared by the progress tests: theGame put back after each test, scripted
// actors built by hand, and the save and load of the record through the
// save file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/SaveGame.h"
#include "core/lang/TypedMsg.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "jix/State.h"
#include "platform/steamFake.h"
#include "scene/Group.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/SaveRecord.h"

// An actor with a script made by hand: persistent or not, optionally in a
// terminal state, an item answering a packed value unless it is -1; it notes
// "finalize".
class ProgressActor : public Actor {
 public:
  ProgressActor(eGroup* parent, bool persistent, int32_t answer = -1, bool terminal = false)
      : Actor(eString("a"), parent), answer(answer) {
    _script = new Namespace();
    _script->_persistent = persistent;
    if (terminal) {
      end = std::make_unique<State>();
      end->_terminal = true;
      _activePath.count = 1;
      _activePath.states[0] = end.get();
    }
  }
  ~ProgressActor() override { _activePath = {}; }
  int32_t handleMessage(eMsg* message) override {
    if (message->is("finalize")) {
      ++finalized;
      return 1;
    }
    if (answer != -1 && message->is("getItemToCollectTypeTo")) {
      static_cast<eIntMsg*>(message)->_arg = answer;
      return 1;
    }
    return -1;  // as the dispatch answers a message nobody handles
  }
  int32_t answer;
  int32_t finalized = 0;
  std::unique_ptr<State> end;
};

class ProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    saved = theGame;
    std::copy(std::begin(eLevelList::startCounters), std::end(eLevelList::startCounters), savedStart);
    theGame = eLevelList();
    setSteamService(&steam);
    ASSERT_TRUE(steamInit());
  }
  void TearDown() override {
    setSteamService(nullptr);
    theGame = saved;
    std::copy(std::begin(savedStart), std::end(savedStart), eLevelList::startCounters);
  }
  // Levels "l1" .. "lN".
  static void addLevels(eLevelList& list, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      ASSERT_TRUE(list.parseOption(eString::format("+level:\"l%d\"", i + 1)));
  }
  // The record of theGame as the save code writes it; empty when it fails.
  static std::vector<uint8_t> writeRecord() {
    theSaveGame.beginSave();
    if (!theGame.serialize(theSaveGame)) return {};
    theSaveGame.finishSave();
    return {theSaveGame.data(), theSaveGame.data() + theSaveGame.size()};
  }
  // beginLoad, then serialize when it passed; -1 when beginLoad fails.
  static int32_t readRecord(const std::vector<uint8_t>& bytes) {
    std::memcpy(theSaveGame.data(), bytes.data(), std::min<size_t>(bytes.size(), eSaveGame::kCapacity));
    if (!theSaveGame.beginLoad(int32_t(bytes.size()))) return -1;
    const bool ok = theGame.serialize(theSaveGame);
    theSaveGame.endLoad();
    return ok ? 1 : 0;
  }
  static void fixChecksum(std::vector<uint8_t>& bytes) {
    std::memcpy(theSaveGame.data(), bytes.data(), bytes.size());
    const uint32_t sum = theSaveGame.checksum(int32_t(bytes.size()));
    for (int32_t i = 0; i < 4; ++i) bytes[12 + i] = uint8_t(sum >> (8 * i));
  }

  eLevelList saved;
  int32_t savedStart[eLevelList::kCounters] = {};
  eSteamFake steam;
};

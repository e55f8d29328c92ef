#pragma once
// The game's model of progress, theGame (eLevelList, levels eLevelDesc): the
// level table read at start-up from "levels.ini" and "items.ini" (through
// PPTokenizer, so the file layer unscrambles them), one record per level of
// what the player did there, 32 persistent floats shared by scripts across
// levels (slots outside 0..31 warn, read 0, write nothing), three counters (0
// medals, 1 crystals, 2 stars), the play time, the new-game reset, and the
// options "-esg", "-dsg", "-ssg", "-ci", "-$=", "-c=", "-s=" through
// parseOption. A session ties the loaded level's actors to its record: on entry
// the record is applied (finished persistent actors are sent "finalize" while
// their count is unchanged; items counted from "getItemToCollectTypeTo"), on
// leaving the actors' state is stored back. Its serialize is the save record's
// body; a load reads into copies and applies them only when the body read whole
// (a play time beyond int32 minutes or a float that is not finite refuses it; a
// last level outside the table loads as -1), and a table of more than 29 levels
// does not save. Item lines and findLevel find a level through indices beside
// the table (the first level of a name).
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/CheatCode.h"
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/lang/WeakLink.h"
#include "jix/Actor.h"

class eNode;
class eSaveGame;

class eLevelDesc : public eRefCounter {
 public:
  static constexpr int32_t kMaxItemKinds = 3;    // E_MAX_ITEMS_TO_COLLECT
  static constexpr int32_t kMaxActors = 512;     // E_MAX_ACTORS_PER_LEVEL
  static constexpr int32_t kBitWords = kMaxActors / 32;

  // From a definition "name;unused;alt1;alt2...": the name and alternative
  // names by which the table finds the level (findLevel).
  explicit eLevelDesc(const eString& definition);

  // Moves the record (accessible, actor count, bits, kinds collected counts).
  bool serialize(eSaveGame& sg, int32_t kinds);
  using eRefCounter::serialize;  // the archive form, unused: levels are not archived
  void resetProgress();
  void beginSession(const TArray<Actor*>& persistent, TArray<Actor*>& items, const TArray<Actor*>& candidates,
                    bool countItems);
  // A null entry is an actor the level let go: a persistent one keeps its
  // place as not finished, an item is left out.
  void commitSession(const TArray<Actor*>& persistent, const TArray<Actor*>& items);
  // False when the actor answers no "getItemToCollectTypeTo".
  bool countItem(Actor* actor, bool collected, bool addToTotal);
  // "m,c,s" after an items entry's ':'.
  void parseItemTotals(const eString& text);
  void printLine() const;

  eWString _title;
  eWString _shortTitle;
  eString _name;
  TArray<eString> _altNames;
  bool _accessible = false;
  int32_t _actorCount = 0;
  int32_t _totals[kMaxItemKinds] = {};
  int32_t _collected[kMaxItemKinds] = {};
  uint32_t _actorBits[kBitWords] = {};
};

class eLevelList {
 public:
  static constexpr int32_t kPersistentFloats = 32;
  static constexpr int32_t kCounters = 3;
  // The most levels a save record holds within its 2560 bytes.
  static constexpr int32_t kMaxSavedLevels = 29;

  eLevelList();

  void loadIniFiles();
  void loadIniFile(const char* path);
  bool parseOption(const eString& text);
  // Titles from "level_%i" and "level_%i_short" of the language table.
  void loadLevelTitles();
  // A new game: counters from the start values, every level closed but the
  // first levels, the hub and the one after it, floats from their defaults.
  void reset();
  void restartProgress();

  void beginSession(eNode* scene, int32_t level);
  void commitSession();
  // A pickup of an item kind added to its counter in the open level.
  void notePickup(Actor* actor, int32_t kind);
  // Each thing counts once a game: the pickups noted since the last
  // settling that the level does not keep (a persistent actor finished), and
  // a kept one taken again, give their count back, since they are there again on the next visit (or were
  // a task's that was never done). The end of a level settles: its
  // statistics and leaving it.
  void settleCounters();
  void endSession();
  void closeSession();

  // The body of the save record. Saving more than kMaxSavedLevels levels
  // fails. A load is read into a copy and applied only when it loaded whole;
  // a play time beyond int32 minutes or a float that is not finite refuses
  // the body, and a last level outside the table loads as none (-1).
  bool serialize(eSaveGame& sg);

  // The first level with this name or alternative name, ignoring case; -1
  // for none.
  int32_t findLevel(const eString& name) const;
  int32_t sumItems(int32_t kind) const;
  int32_t countAccessibleLevels() const;
  int32_t levelCount() const { return _levels.count; }
  eLevelDesc* level(int32_t index) const { return _levels[index].get(); }

  // Slots 0..31; another slot warns, reads 0 and writes nothing.
  float getPersistentFloat(int32_t slot) const;
  void setPersistentFloat(int32_t slot, float value);
  void setDefaultPersistentFloat(int32_t slot, float value);
  void setCounter(int32_t index, int32_t value);
  int32_t getCounter(int32_t index) const { return _counters[index]; }
  void addPlayTime(float seconds) { _playTime += seconds; }
  float getPlayTime() const { return _playTime; }
  // Whole minutes, at least 1, held to the int32 range.
  int32_t getPlayTimeMinutes() const;
  int32_t getLastVisitedLevel() const { return _lastLevel; }
  int32_t getCurrentLevel() const { return _currentLevel; }

  void enableSessions() { _sessionsDisabled = false; }
  void disableSessions() { _sessionsDisabled = true; }
  bool sessionsDisabled() const { return _sessionsDisabled; }
  bool quietReport() const { return _quietReport; }
  void setCountItems() { _countItems = true; }
  bool countsItems() const { return _countItems; }
  void setFirstLevels(int32_t n) { _firstLevels = n; }
  // The start-up choice: one first level when the table begins with
  // "21_ladownia" (exactly), else none. Returns the return (hub) level's
  // number, _firstLevels + 1.
  int32_t chooseFirstLevels();
  int32_t firstLevels() const { return _firstLevels; }

  void printReport(const char* label) const;

  // The counters' values after a reset ("-$=", "-c=", "-s=").
  static int32_t startCounters[kCounters];

  eCheatCode _cheats;

 private:
  // What a save holds apart from the table.
  struct Progress {
    int32_t lastLevel;
    float playTime;
    float floats[kPersistentFloats];
    int32_t counters[kCounters];
  };
  void addLevel(const eString& definition);
  // An items line names its level exactly.
  void parseItems(const eString& content);

  TArray<eRef<eLevelDesc>> _levels;
  // Beside the table, so that a line costs one look-up however long the
  // table: the first level of each exact name, and of each name and
  // alternative name folded to lower case.
  std::unordered_map<std::string, int32_t> _levelByName;
  std::unordered_map<std::string, int32_t> _levelByFoldedName;
  int32_t _lastLevel = -1;
  int32_t _currentLevel = -1;
  // The open level's persistent actors and items; a script or gadget may
  // let one go while the level runs, which leaves its link null.
  std::vector<eWeakLink<Actor>> _sessionActors;
  std::vector<eWeakLink<Actor>> _sessionItems;
  // The pickups counted since the last settling, by kind.
  struct Pickup {
    eWeakLink<Actor> actor;  // null once the level has dropped it
    int32_t kind;
  };
  std::vector<Pickup> _pickups;
  bool _sessionsDisabled = true;
  bool _quietReport = false;
  float _persistentFloats[kPersistentFloats] = {};
  float _persistentDefaults[kPersistentFloats] = {};
  int32_t _counters[kCounters] = {};
  float _playTime = 0;
  bool _countItems = false;
  int32_t _firstLevels = 1;
};

extern eLevelList theGame;

// Installs the progress record's hooks (theGameFlowHooks) on theGame.
void registerProgressHooks();

/*
 * Holds the level table and the player's progress in it. loadIniFiles tokenizes each file into
 * lines, and parseOption turns each line into a level, an item-totals entry or an option. reset
 * builds a new game. beginSession gathers the scene's scripted actors, lets the level's record
 * finalize the finished ones and count items, and keeps weak links to them; endSession writes
 * their state back, settles the pickup counters and closes the session. serialize writes the save
 * body or reads it into copies before applying it, and registerProgressHooks exposes theGame to
 * the hooks through lambdas that read it on every call.
 */
#include "zib2/game/LevelList.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/GameServices.h"
#include "core/Lang.h"
#include "core/PPTokenizer.h"
#include "core/error.h"
#include "core/lang/TypedMsg.h"
#include "core/math/Helpers.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "scene/Group.h"
#include "zib2/game/SaveRecord.h"

// The constructor fills the float defaults with -1 and calls reset, then sets the current and last
// level to -1.
eLevelList theGame;
// Zero unless one of the "-$=", "-c=" or "-s=" options sets a value; reset copies them into the
// counters.
int32_t eLevelList::startCounters[kCounters] = {};

namespace {

// All-whitespace or empty input gives an empty string.
std::string trimmed(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

eString toEString(const std::string& s) { return eString(s.c_str(), int32_t(s.size())); }

// The key of a name compared without regard to case (ASCII letters, as the C
// locale's comparison folds them).
std::string foldedCase(const char* name) {
  std::string key(name);
  for (char& c : key)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return key;
}

// A decimal number of any length, held at the int32 range.
int32_t digitsValue(const std::string& digits) {
  int64_t v = 0;
  // v never exceeds INT32_MAX, so v * 10 + 9 always fits in int64; "99999999999" gives INT32_MAX.
  for (char c : digits) v = std::min<int64_t>(v * 10 + (c - '0'), INT32_MAX);
  return int32_t(v);
}

// The number after an option's "=", as the C library reads it but held at the
// int32 range (atoi's overflow is undefined).
int32_t optionValue(const char* text) {
  // Text with no leading number reads as 0.
  const long long v = std::strtoll(text, nullptr, 10);
  return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Every scripted actor of the scene in traversal order: persistent scripts
// to one list, the others to the other.
void collectActors(eNode* node, TArray<Actor*>& persistent, TArray<Actor*>& others) {
  // Actors without a script go to neither list; the walk goes into a node's children only when it
  // is a group, depth first.
  if (node->isKindOf(&Actor::typeInfo)) {
    Actor* actor = static_cast<Actor*>(node);
    if (actor->_script) (actor->_script->_persistent ? persistent : others).append(actor);
  }
  if (!node->isKindOf(&eGroup::typeInfo)) return;
  const eGroup* group = static_cast<eGroup*>(node);
  for (int32_t i = 0; i < group->childCount(); ++i) collectActors(group->childAt(i), persistent, others);
}

// The most play time, in seconds, a record may hold: its minutes still fit an
// int32. Only a damaged record holds more (or NaN, or infinity).
constexpr float kMaxPlayTime = 60.0f * 2147483647.0f;

// What play can give: a play time within the limit and finite floats.
bool playable(float playTime, const float (&floats)[eLevelList::kPersistentFloats]) {
  // Written as a negated <= so that NaN, for which every comparison is false, is refused too.
  if (!(std::fabs(playTime) <= kMaxPlayTime)) return false;
  return std::all_of(std::begin(floats), std::end(floats), [](float f) { return std::isfinite(f); });
}

bool slotInRange(int32_t slot) {
  if (slot >= 0 && slot < eLevelList::kPersistentFloats) return true;
  std::cerr << "WARNING: persistent float " << slot << " out of range." << std::endl;
  return false;
}

}  // namespace

// "a ; x ; b ; c" gives the name "a" and the alternative names "b" and "c"; with no ';' the whole
// trimmed text is the name.
eLevelDesc::eLevelDesc(const eString& definition) {
  const std::string text = definition.c_str();
  const size_t semi = text.find(';');
  _name = toEString(trimmed(text.substr(0, semi)));
  // A ';' first in the text leaves an empty name and no alternative names.
  if (semi == std::string::npos || semi == 0) return;
  // The piece after the first ';' is not used; each one after the second is
  // an alternative name.
  size_t at = text.find(';', semi + 1);
  while (at != std::string::npos) {
    const size_t next = text.find(';', at + 1);
    // The last piece runs to the end of the text.
    _altNames.append(toEString(trimmed(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1))));
    at = next;
  }
}

// "5, 3" gives 5, 3 and then 0, because the third kind finds the text used up; in "1,,2" the empty
// piece counts as 0.
void eLevelDesc::parseItemTotals(const eString& text) {
  const std::string s = text.c_str();
  size_t at = 0;
  for (int32_t kind = 0; kind < kMaxItemKinds; ++kind) {
    // at past the end marks the text as used up by a piece with no comma after it; at equal to the
    // size, after a trailing comma, still reads an empty piece as 0.
    if (at > s.size()) {
      _totals[kind] = 0;
      continue;
    }
    const size_t comma = s.find(',', at);
    const std::string piece = trimmed(s.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    for (char c : piece)
      if (!std::isdigit(static_cast<unsigned char>(c))) E_FATAL("parse error <%s> <%c>.", piece.c_str(), c);
    _totals[kind] = digitsValue(piece);
    // At s.size() + 1 the text is used up, so no junk warning follows.
    at = comma == std::string::npos ? s.size() + 1 : comma + 1;
  }
  // "1,2,3,4" leaves "4" here as junk.
  if (at <= s.size()) std::cerr << "WARNING: junk at end of content: <" << s.substr(at) << ">." << std::endl;
}

void eLevelDesc::resetProgress() {
  _accessible = false;
  _actorCount = 0;
  std::fill(std::begin(_actorBits), std::end(_actorBits), 0u);
  std::fill(std::begin(_collected), std::end(_collected), 0);
}

bool eLevelDesc::countItem(Actor* actor, bool collected, bool addToTotal) {
  const eRef<eIntMsg> m = new eIntMsg(eString("getItemToCollectTypeTo"), -1);
  // -1: no handler answered (the dispatch's "not handled").
  if (actor->handleMessage(m.get()) <= 0) return false;
  const int32_t v = m->_arg;
  if (v < 0) E_FATAL("%s: %i is invalid type of item to collect.", actor->getPath().c_str(), v);
  // The answer packs the kind into its low byte, the slot into the next byte, and the amount into
  // the bits above 16 when there are any: 0x00030102 is kind 2, slot 1, amount 3; 0x0102 is kind
  // 2, slot 1, amount 1.
  const int32_t kind = v & 0xFF;
  if (kind >= kMaxItemKinds)
    E_FATAL("%s: %i out of range of E_MAX_ITEMS_TO_COLLECT. \nIncrease E_MAX_ITEMS_TO_COLLECT (%i) in game/LevelList.",
            actor->getPath().c_str(), kind, kMaxItemKinds);
  const int32_t slot = (v >> 8) & 0xFF;
  const int32_t amount = v > 0xFFFF ? v >> 16 : 1;
  if (addToTotal) _totals[kind] += amount;
  if (collected) {
    _collected[kind] += amount;
  } else if (slot != 0) {
    if (slot >= eLevelList::kPersistentFloats) E_FATAL("%s: pfID(%i) out of range.", actor->getPath().c_str(), slot);
    if (theGame.getPersistentFloat(slot) > 0) _collected[kind] += amount;
  }
  return true;
}

// Collected counts are rebuilt from scratch each time, but the totals are cleared and rebuilt only
// when counting items; otherwise the totals read from items.ini stay.
void eLevelDesc::beginSession(const TArray<Actor*>& persistent, TArray<Actor*>& items,
                              const TArray<Actor*>& candidates, bool countItems) {
  _accessible = true;
  // The bits belong to the actors only while the level has as many as when they were stored.
  const bool valid = persistent.count == _actorCount;
  if (countItems) std::fill(std::begin(_totals), std::end(_totals), 0);
  std::fill(std::begin(_collected), std::end(_collected), 0);
  for (int32_t i = persistent.count - 1; i >= 0; --i) {
    // Actor i's bit is bit i % 32 of word i / 32: actor 37 is bit 5 of word 1.
    const bool finished = valid && (_actorBits[i / 32] >> (i % 32) & 1u) != 0;
    if (finished) {
      const eRef<eMsg> m = new eMsg(eString("finalize"));
      persistent[i]->freezeAndHandle(m.get());
    }
    countItem(persistent[i], finished, countItems);
  }
  // Only candidates that answer the item message become items.
  items.clear();
  for (int32_t i = candidates.count - 1; i >= 0; --i)
    if (countItem(candidates[i], false, countItems)) items.append(candidates[i]);
}

void eLevelDesc::commitSession(const TArray<Actor*>& persistent, const TArray<Actor*>& items) {
  const int32_t n = persistent.count;
  // Checked before any bit is written, so every index fits the 512 bits.
  if (n > kMaxActors)
    E_FATAL("%s: too many actors: %i (increase E_MAX_ACTORS_PER_LEVEL = %i)", _title.toString().c_str(), n,
            kMaxActors);
  _actorCount = n;
  std::fill(std::begin(_actorBits), std::end(_actorBits), 0u);
  std::fill(std::begin(_collected), std::end(_collected), 0);
  for (int32_t i = 0; i < n; ++i) {
    // Null: the level let the actor go; it keeps its place, not finished.
    Actor* actor = persistent[i];
    if (!actor) continue;
    // An actor without a script never counts as finished.
    const bool finished = actor->_script && actor->isInTerminalState();
    if (finished) _actorBits[i / 32] |= 1u << (i % 32);
    // addToTotal false leaves the totals as counted on entry.
    countItem(actor, finished, false);
  }
  // Items count as collected only through their persistent-float slot.
  for (int32_t i = 0; i < items.count; ++i)
    if (items[i]) countItem(items[i], false, false);
}

// Record order: accessible, actor count, the 16 bit words, then the counts for the first kinds
// item kinds; totals and names are not in the record.
bool eLevelDesc::serialize(eSaveGame& sg, int32_t kinds) {
  if (!sg.transfer(_accessible) || !sg.transfer(_actorCount)) return false;
  // Checked for both saving and loading, so an out-of-range count fails before the bits are moved.
  if (_actorCount < 0 || _actorCount > kMaxActors) return false;
  for (uint32_t& word : _actorBits)
    if (!sg.transfer(word)) return false;
  // Cleared so that kinds beyond those stored load as 0.
  if (sg.isLoading()) std::fill(std::begin(_collected), std::end(_collected), 0);
  for (int32_t kind = 0; kind < kinds; ++kind)
    if (!sg.transfer(_collected[kind])) return false;
  return true;
}

void eLevelDesc::printLine() const {
  std::printf("%s %-20s - %25s:  ", _accessible ? "[A]" : "[_]", _title.toString().c_str(), _name.c_str());
  for (int32_t kind = 0; kind < kMaxItemKinds; ++kind)
    std::printf("%s%4d / %4d", kind ? ", " : "", _collected[kind], _totals[kind]);
  std::printf("\n");
}

eLevelList::eLevelList() {
  // Set before reset so that reset copies -1 into every persistent float.
  std::fill(std::begin(_persistentDefaults), std::end(_persistentDefaults), -1.0f);
  reset();
  // Overrides reset's 0: no level has been entered yet.
  _currentLevel = -1;
  _lastLevel = -1;
}

void eLevelList::loadIniFiles() {
  loadIniFile("levels.ini");
  loadIniFile("items.ini");
}

void eLevelList::loadIniFile(const char* path) {
  PPTokenizer pp(path);
  std::string line;
  // Tokens are joined with no separator until an end of line; string tokens get their quotes back
  // so parseOption can match +level:"…" and +items:"…"; a last line with no end of line is still
  // parsed at end of file.
  for (;;) {
    const eRef<Token> t = pp.next(false);
    if (t->isEol() || t->isEof()) {
      if (!line.empty()) parseOption(toEString(line));
      line.clear();
      if (t->isEof()) return;
      continue;
    }
    if (t->isString()) {
      line += '"';
      line += t->getText().c_str();
      line += '"';
    } else {
      line += t->getText().c_str();
    }
  }
}

bool eLevelList::parseOption(const eString& text) {
  const int32_t n = text.length();
  // Both prefixes are 8 characters long, so n >= 10 requires at least one character between the
  // quotes.
  const auto quoted = [&](const char* prefix) { return text.startsWith(prefix) && n >= 10 && text[n - 1] == '"'; };
  if (quoted("+level:\"")) {
    addLevel(text.mid(8, n - 9));
    return true;
  }
  if (quoted("+items:\"")) {
    parseItems(text.mid(8, n - 9));
    return true;
  }
  if (text.equalsText("-esg")) {
    enableSessions();
    return true;
  }
  if (text.equalsText("-dsg")) {
    disableSessions();
    return true;
  }
  if (text.equalsText("-ssg")) {
    _quietReport = true;
    return true;
  }
  if (text.equalsText("-ci")) {
    setCountItems();
    return true;
  }
  // Each prefix is 3 characters long, so the number starts at offset 3; the value is echoed to
  // stdout.
  static const char* const prefixes[kCounters] = {"-$=", "-c=", "-s="};
  for (int32_t i = 0; i < kCounters; ++i) {
    if (!text.startsWith(prefixes[i])) continue;
    startCounters[i] = optionValue(text.c_str() + 3);
    std::cout << prefixes[i] << startCounters[i] << std::endl;
    return true;
  }
  // Unknown text is left for the caller.
  return false;
}

void eLevelList::addLevel(const eString& definition) {
  const int32_t index = _levels.count;
  const eRef<eLevelDesc> level = new eLevelDesc(definition);
  _levels.append(level);
  // The first level of a name keeps it, as a walk from the start finds it.
  _levelByName.try_emplace(level->_name.c_str(), index);
  // The exact map holds main names only, so items lines match them exactly; the folded map adds
  // the alternative names for findLevel.
  _levelByFoldedName.try_emplace(foldedCase(level->_name.c_str()), index);
  for (int32_t i = 0; i < level->_altNames.count; ++i)
    _levelByFoldedName.try_emplace(foldedCase(level->_altNames[i].c_str()), index);
}

void eLevelList::parseItems(const eString& content) {
  const std::string s = content.c_str();
  const size_t colon = s.find(':');
  if (colon == std::string::npos) E_FATAL("parse error <%s>.", s.c_str());
  const std::string name = trimmed(s.substr(0, colon));
  // A "total" line is skipped.
  if (name == "total") return;
  if (const auto found = _levelByName.find(name); found != _levelByName.end()) {
    _levels[found->second]->parseItemTotals(toEString(s.substr(colon + 1)));
    return;
  }
  std::cerr << "WARNING: level <" << name << "> not found." << std::endl;
}

void eLevelList::loadLevelTitles() {
  for (int32_t i = 0; i < _levels.count; ++i) {
    // Titles are numbered from 1: level 0 reads "level_1".
    _levels[i]->_title = theLang.convert(eString::format("level_%i", i + 1));
    _levels[i]->_shortTitle = theLang.convert(eString::format("level_%i_short", i + 1));
  }
}

void eLevelList::reset() {
  std::copy(std::begin(startCounters), std::end(startCounters), _counters);
  _pickups.clear();
  for (int32_t i = 0; i < _levels.count; ++i) _levels[i]->resetProgress();
  // With _firstLevels 1, levels 0, 1 and 2 open; a table of fewer than 3 levels opens none.
  if (_levels.count >= 3)
    for (int32_t i = 0; i <= _firstLevels + 1 && i < _levels.count; ++i) _levels[i]->_accessible = true;
  std::copy(std::begin(_persistentDefaults), std::end(_persistentDefaults), _persistentFloats);
  _playTime = 0;
  _currentLevel = 0;
  _lastLevel = 0;
  _cheats.clearCheats();
}

void eLevelList::restartProgress() {
  closeSession();
  reset();
}

void eLevelList::beginSession(eNode* scene, int32_t level) {
  // Set even while sessions are disabled, so the current level is still known.
  _currentLevel = _lastLevel = level;
  if (_sessionsDisabled) return;
  TArray<Actor*> persistent, items, candidates;
  // With no scene the lists stay empty and the record applies to no actor.
  if (scene) collectActors(scene, persistent, candidates);
  _levels[level]->beginSession(persistent, items, candidates, _countItems);
  // Weak links, so an actor deleted during play reads as null at commit.
  _sessionActors.assign(persistent.begin(), persistent.end());
  _sessionItems.assign(items.begin(), items.end());
}

void eLevelList::commitSession() {
  // After closeSession the current level is -1, so there is nothing to commit.
  if (_sessionsDisabled || _currentLevel < 0 || _currentLevel >= _levels.count) return;
  TArray<Actor*> persistent, items;
  for (const eWeakLink<Actor>& actor : _sessionActors) persistent.append(actor.get());
  for (const eWeakLink<Actor>& actor : _sessionItems) items.append(actor.get());
  _levels[_currentLevel]->commitSession(persistent, items);
}

void eLevelList::notePickup(Actor* actor, int32_t kind) {
  if (actor && kind >= 0 && kind < kCounters) _pickups.push_back({actor, kind});
}

void eLevelList::settleCounters() {
  // A kept pickup taken a second time (after a restart from a checkpoint)
  // still counts once.
  std::vector<const Actor*> counted;
  // Pickups of kind 1 from the same finished persistent actor, noted twice: the first is kept, the
  // second takes 1 back from counter 1; a pickup from a non-persistent or dropped actor always
  // takes 1 back, and a counter never goes below 0.
  for (const Pickup& p : _pickups) {
    const Actor* actor = p.actor.get();
    bool kept = actor && actor->_script && actor->_script->_persistent && actor->isInTerminalState();
    if (kept && std::find(counted.begin(), counted.end(), actor) != counted.end()) kept = false;
    if (kept)
      counted.push_back(actor);
    else
      _counters[p.kind] = std::max(0, _counters[p.kind] - 1);
  }
  _pickups.clear();
}

void eLevelList::endSession() {
  if (_sessionsDisabled || _currentLevel < 0) return;
  // Commit comes before the close, while the weak links are still held.
  commitSession();
  settleCounters();
  closeSession();
}

void eLevelList::closeSession() {
  _sessionActors.clear();
  _sessionItems.clear();
  _pickups.clear();
  // Marks no level as open, so commitSession and endSession do nothing until the next
  // beginSession.
  _currentLevel = -1;
}

bool eLevelList::serialize(eSaveGame& sg) {
  const int32_t kinds = eLevelDesc::kMaxItemKinds;
  if (!sg.isLoading()) {
    if (_levels.count > kMaxSavedLevels) return false;
    int32_t count = _levels.count;
    int32_t k = kinds;
    // Save order: level count, last level, play time, number of kinds, the 32 floats, the
    // counters, then each level's record.
    if (!sg.transfer(count) || !sg.transfer(_lastLevel) || !sg.transfer(_playTime) || !sg.transfer(k)) return false;
    for (float& f : _persistentFloats)
      if (!sg.transfer(f)) return false;
    for (int32_t& c : _counters)
      if (!sg.transfer(c)) return false;
    for (int32_t i = 0; i < _levels.count; ++i)
      if (!_levels[i]->serialize(sg, kinds)) return false;
    return true;
  }
  // Loading: into copies, applied only when the whole body read, so that a
  // damaged record never leaves a mix in the progress that the next save keeps.
  closeSession();
  Progress p;
  std::copy(std::begin(_persistentFloats), std::end(_persistentFloats), p.floats);
  // Counters beyond the kinds stored keep their current values.
  std::copy(std::begin(_counters), std::end(_counters), p.counters);
  int32_t stored = 0;
  int32_t k = 0;
  if (!sg.transfer(stored) || !sg.transfer(p.lastLevel) || !sg.transfer(p.playTime)) return false;
  // A record with fewer levels than the table leaves the later levels' records as they are.
  if (stored > _levels.count) {
    std::cout << "WARNING: number of levels changed." << std::endl;
    stored = _levels.count;
  }
  // The stored kind count must lie within 0..kMaxItemKinds.
  if (!sg.transfer(k) || k < 0 || k > kinds) return false;
  for (float& f : p.floats)
    if (!sg.transfer(f)) return false;
  if (!playable(p.playTime, p.floats)) return false;
  for (int32_t i = 0; i < k; ++i)
    if (!sg.transfer(p.counters[i])) return false;
  TArray<eRef<eLevelDesc>> levels;
  for (int32_t i = 0; i < stored; ++i) {
    const eRef<eLevelDesc> copy = new eLevelDesc(eString());
    std::copy(std::begin(_levels[i]->_collected), std::end(_levels[i]->_collected), copy->_collected);
    if (!copy->serialize(sg, k)) return false;
    levels.append(copy);
  }
  // The level to go back to after the load is a menu command: one outside
  // this table (a damaged record, or one of another table) is no last level.
  _lastLevel = p.lastLevel >= 0 && p.lastLevel < _levels.count ? p.lastLevel : -1;
  _playTime = p.playTime;
  std::copy(std::begin(p.floats), std::end(p.floats), _persistentFloats);
  std::copy(std::begin(p.counters), std::end(p.counters), _counters);
  // Only the stored levels' records are replaced; totals, names and titles stay as they are.
  for (int32_t i = 0; i < levels.count; ++i) {
    eLevelDesc& to = *_levels[i];
    const eLevelDesc& from = *levels[i];
    to._accessible = from._accessible;
    to._actorCount = from._actorCount;
    std::copy(std::begin(from._actorBits), std::end(from._actorBits), to._actorBits);
    std::copy(std::begin(from._collected), std::end(from._collected), to._collected);
  }
  return true;
}

int32_t eLevelList::findLevel(const eString& name) const {
  // "Foo" and "FOO" fold to the same key.
  const auto found = _levelByFoldedName.find(foldedCase(name.c_str()));
  return found == _levelByFoldedName.end() ? -1 : found->second;
}

int32_t eLevelList::sumItems(int32_t kind) const {
  int64_t sum = 0;
  for (int32_t i = 0; i < _levels.count; ++i) sum += _levels[i]->_totals[kind];
  // Summed in int64, so a total above INT32_MAX is held at INT32_MAX.
  return int32_t(std::min<int64_t>(sum, INT32_MAX));
}

int32_t eLevelList::countAccessibleLevels() const {
  int32_t n = 0;
  for (int32_t i = 0; i < _levels.count; ++i) n += _levels[i]->_accessible ? 1 : 0;
  return n;
}

// A slot outside the range warns and reads 0.
float eLevelList::getPersistentFloat(int32_t slot) const { return slotInRange(slot) ? _persistentFloats[slot] : 0.0f; }

void eLevelList::setPersistentFloat(int32_t slot, float value) {
  if (slotInRange(slot)) _persistentFloats[slot] = value;
}

void eLevelList::setDefaultPersistentFloat(int32_t slot, float value) {
  if (slotInRange(slot)) _persistentDefaults[slot] = value;
}

void eLevelList::setCounter(int32_t index, int32_t value) { _counters[index] = value; }

int32_t eLevelList::chooseFirstLevels() {
  // Returns 2 when the table begins with that name, else 1.
  setFirstLevels(_levels.count > 0 && _levels[0]->_name.equalsText("21_ladownia") ? 1 : 0);
  return _firstLevels + 1;
}

// Anything under a minute reads as 1.
int32_t eLevelList::getPlayTimeMinutes() const { return std::max(1, truncateToInt(_playTime / 60)); }

void eLevelList::printReport(const char* label) const {
  const std::string dashes = " // " + std::string(56, '-');
  std::printf("%s\nBGN: %s\n", dashes.c_str(), label);
  for (int32_t i = 0; i < _levels.count; ++i) _levels[i]->printLine();
  std::printf("\ntotal items: \n");
  // For each counter: the value next to the sum of all levels' totals for that kind.
  for (int32_t kind = 0; kind < kCounters; ++kind) std::printf("#%d: %3d / %3d\n", kind, _counters[kind], sumItems(kind));
  std::printf("\nEND: %s\n%s\n", label, dashes.c_str());
}

void registerProgressHooks() {
  eGameFlowHooks& h = theGameFlowHooks;
  h.getCounter = [](int32_t kind) { return theGame.getCounter(kind); };
  h.sumItems = [](int32_t kind) { return theGame.sumItems(kind); };
  h.getPersistentFloat = [](int32_t index) { return theGame.getPersistentFloat(index); };
  h.setPersistentFloat = [](int32_t index, float value) { theGame.setPersistentFloat(index, value); };
  h.getLevelCount = [] { return theGame.levelCount(); };
  // Both level hooks index the table directly, while isLevelAccessible below returns false for any
  // level outside the table.
  h.getLevelAvailable = [](int32_t level, int32_t kind) { return theGame.level(level)->_totals[kind]; };
  h.getLevelCollected = [](int32_t level, int32_t kind) { return theGame.level(level)->_collected[kind]; };
  h.getCurrentLevel = [] { return theGame.getCurrentLevel(); };
  h.isLevelAccessible = [](int32_t level) {
    return level >= 0 && level < theGame.levelCount() && theGame.level(level)->_accessible;
  };
}

/*
 * Fills eLang from the UTF-16 language file read through eLangFileReader and turns text ids into
 * texts. parse first reads a settings header that lists the languages, then entries made of one
 * "[tag]" line followed by one line per language in header order. It clears every table before it
 * starts, so each load replaces the one before. _entryByTag maps each tag to its first entry's
 * place in _entries, and convert and hasText split an id at '#' and look up each part there.
 */
#include "core/Lang.h"

#include <cstring>

#include "core/LangFileReader.h"
#include "core/TextError.h"
#include "core/TextNumber.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "platform/text16.h"

E_DEFINE_CLASS(eLang, "eLang", 0x7A567A56, &eObject::typeInfo, zeroFilled, eLang::dispatcher)

eLang theLang;

namespace {

// A tag part of this many characters or more is fatal in forEachTag.
constexpr int32_t kMaxTagLength = 1024;
// convert refuses a joined text longer than this many characters.
constexpr int32_t kMaxTextLength = 4095;

// Space plus the control codes 9 to 13: tab, line feed, vertical tab, form feed and carriage
// return.
bool isLangBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

eString trimBlanks(const char* text) {
  int32_t begin = 0;
  int32_t end = static_cast<int32_t>(std::strlen(text));
  while (begin < end && isLangBlank(text[begin])) ++begin;
  while (end > begin && isLangBlank(text[end - 1])) --end;
  return eString(text + begin, end - begin);
}

// A tag's bytes as an index key, viewed in place: an entry's tag keeps its
// characters where they are while the entry table grows.
std::string_view tagKey(const eString& tag) { return {tag.c_str(), size_t(tag.length())}; }

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Calls visit(part) for each '#'-separated part of the id; an overlong part is fatal.
template <class Visit>
void forEachTag(const eString& id, Visit visit) {
  int32_t start = 0;
  for (;;) {
    // Trace for "a#": "a" is visited, then start is 2 and no '#' follows, so an empty last part is
    // visited as well; an empty id visits one empty part.
    int32_t end = id.findChar('#', start);
    if (end < 0) end = id.length();
    if (end - start >= kMaxTagLength) E_TEXT_FATAL("%s(%i): buffer overrun. (tag: %s)", baseName(__FILE__), __LINE__, id.c_str());
    // A visitor that returns false ends the walk at that part.
    if (!visit(id.mid(start, end - start))) return;
    if (end == id.length()) return;
    start = end + 1;
  }
}

}  // namespace

int32_t eLang::dispatcher(eObject* object, eMsg* message) {
  if (message->is("parseOption")) {
    const eRefMsg* option = eKindCast<eRefMsg>(message);
    const eString2* text = option ? eKindCast<eString2>(option->_arg.get()) : nullptr;
    // Only an eRefMsg whose argument is an eString2 starting with "-lang=" counts as handled;
    // every other message falls through to noHandler.
    if (text && text->_value.startsWith("-lang=")) return 1;
  }
  return noHandler(object, message);
}

void eLang::setLanguage(const eString& code) {
  _language = code;
  // With no file loaded there is nothing to check the code against; parse checks it later.
  if (_languages.count == 0) return;
  const int32_t index = _languages.indexOf(code);
  if (index < 0) E_TEXT_FATAL("language <%s> not found.", code.c_str());
  _languageIndex = index;
}

void eLang::load(const char* path) {
  eLangFileReader reader;
  reader.open(path);
  parse(reader);
}

void eLang::loadMemory(const char* path, const void* bytes, int32_t size) {
  eLangFileReader reader;
  reader.openMemory(path, bytes, size);
  parse(reader);
}

void eLang::loadDefault() { load("misc/localize/lang_pc.ini"); }

void eLang::parse(eLangFileReader& reader) {
  const char* path = reader.path();
  _languages.clear();
  _entries.clear();
  _entryByTag.clear();

  const char* line = reader.readAnsiLine();
  // The header must match exactly: readWideLine drops leading blanks but keeps trailing ones, so
  // "[lang/settings] " fails.
  if (!line || std::strcmp(line, "[lang/settings]") != 0) E_TEXT_FATAL("%s not found.", "[lang/settings]");
  line = reader.readAnsiLine();
  if (!line || !startsWith(line, "count =")) E_TEXT_FATAL("\"count = \" expected.");
  // Seven is the length of "count =", so the rest of the line with its blanks trimmed is the
  // number.
  const int32_t count = textToInt(trimBlanks(line + 7).c_str());
  if (count <= 0) E_TEXT_FATAL("%s: no languages.", path);
  if (count > kMaxLanguages) E_TEXT_FATAL("%s: too many langs %i (max %i).", path, count, kMaxLanguages);
  for (int32_t i = 1; i <= count; ++i) {
    const eString prefix = eString::format("lang%i =", i);
    line = reader.readAnsiLine();
    if (!line || !startsWith(line, prefix.c_str())) E_TEXT_FATAL("\"%s\" expected.", prefix.c_str());
    _languages.append(trimBlanks(line + prefix.length()));
  }
  // Checks the language chosen earlier (by default "en") against the file's list, so a code that
  // setLanguage only stored is caught here.
  _languageIndex = _languages.indexOf(_language);
  if (_languageIndex < 0) E_TEXT_FATAL("%s: language <%s> not found.", path, _language.c_str());

  while ((line = reader.readAnsiLine()) != nullptr) {
    const int32_t n = static_cast<int32_t>(std::strlen(line));
    if (n < 2 || line[0] != '[' || line[n - 1] != ']')
      E_TEXT_FATAL("%s(%i): invalid tag <%s>.", path, reader.line(), line);
    // The entry is added before its texts are read, and the map records its place rather than its
    // address.
    eLangEntry* entry = new (_entries.addSlot()) eLangEntry;
    entry->tag = trimBlanks(eString(line + 1, n - 2).c_str());
    // The first entry of a tag answers for it.
    _entryByTag.try_emplace(tagKey(entry->tag), _entries.count - 1);
    for (int32_t j = 0; j < count; ++j) {
      // End of file is fatal here: every tag needs one line per language, in the header's order.
      const char16_t* text = reader.readWideLine(false);
      const eString& code = _languages[j];
      if (compareWideToBytes(text, code.c_str(), code.length()) != 0)
        E_TEXT_FATAL("%s(%i): %s prefix expected.", path, reader.line(), code.c_str());
      // code, blank, '=', blank, '"', the text, then '"' as the line's last unit
      const char16_t* rest = text + code.length();
      const int32_t restLength = wideLength(rest);
      // Trace for `en = "Hi"`: the code "en" is skipped, rest is ` = "Hi"` of length 7, and the
      // text is the 2 units after the first four; ` = ""` is the shortest accepted form and gives
      // an empty text.
      if (restLength <= 4 || rest[0] != u' ' || rest[1] != u'=' || rest[2] != u' ' || rest[3] != u'"' ||
          rest[restLength - 1] != u'"')
        E_TEXT_FATAL("%s(%i): bad format. (lang = \"xxx\" expected)\nlang: <%s>\nline: <%s>.", path, reader.line(),
                code.c_str(), utf16ToUtf8(text).c_str());
      entry->texts[j] = eWString(rest + 4, restLength - 5);
    }
  }
}

const eLangEntry* eLang::lookup(const eString& tag) const {
  const auto found = _entryByTag.find(tagKey(tag));
  return found == _entryByTag.end() ? nullptr : &_entries[found->second];
}

eWString eLang::convert(const eString& id) const {
  eWString joined;
  forEachTag(id, [&](const eString& tag) {
    const eLangEntry* entry = lookup(tag);
    if (!entry) E_TEXT_FATAL("eLang::convert(): tag <%s> not found.", id.c_str());
    const eWString& text = entry->texts[_languageIndex];
    // The limit applies to the whole joined result, not to each tag's text.
    if (joined.length() + text.length() > kMaxTextLength)
      E_TEXT_FATAL("%s(%i): buffer overrun. (tag: %s)", baseName(__FILE__), __LINE__, id.c_str());
    joined += text;
    return true;
  });
  return joined;
}

bool eLang::hasText(const eString& id) const {
  // An empty id or one ending in '#' would make forEachTag look up an empty part; it is answered
  // false here even when a "[]" line gave some entry an empty tag.
  if (id.isEmpty() || id[id.length() - 1] == '#') return false;
  bool found = true;
  // The assignment's value stops the walk at the first missing tag and leaves found false; an
  // overlong part is still fatal through forEachTag.
  forEachTag(id, [&](const eString& tag) { return found = lookup(tag) != nullptr; });
  return found;
}

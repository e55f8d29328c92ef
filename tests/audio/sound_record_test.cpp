#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "audio/SoundCtrl.h"
#include "tests/audio/emitter_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/death_output.h"

namespace {

// The emitter's record, then each sound's; recordEnds gets where each sound's
// record ends and entries the table's count after each.
ArchiveBytes savedSounds(eSndEmiter* emitter, std::initializer_list<eSound*> sounds, int32_t version = 137,
                         std::vector<size_t>* recordEnds = nullptr, std::vector<int32_t>* entries = nullptr) {
  eArchive ar;
  ar.beginSave(version, false);
  eObject* root = emitter;
  ar.serializeObject(&root);
  for (eSound* sound : sounds) {
    sound->serialize(ar);
    if (recordEnds) recordEnds->push_back(size_t(ar.offset()));
    if (entries) entries->push_back(ar.refTable().count);
  }
  ar.SaveClose();
  return ArchiveBytes(ar.data(), ar.data() + ar.length());
}

// Reads the emitter back, then each sound's record into a sound of the
// list; answers the emitter, held.
eRef<eSndEmiter> loadSounds(const ArchiveBytes& bytes, std::initializer_list<eSound*> sounds) {
  eArchive ar;
  ar.openRead(eArchiveImage{bytes.data(), int32_t(bytes.size())});
  ar.beginLoad(84, 137, false);
  eObject* root = nullptr;
  ar.serializeObject(&root);
  for (eSound* sound : sounds) sound->serialize(ar);
  EXPECT_TRUE(ar.isAtEnd()) << "the records are read whole";
  ar.closeRead();
  return eKindCast<eSndEmiter>(root);
}

void updateEmitterOnce(eSndEmiter* emitter) { emitter->update(nullptr, 1, 0, nullptr, false); }

void putFloat(ArchiveBytes& b, float f) { putInt(b, std::bit_cast<uint32_t>(f)); }

void putString(ArchiveBytes& b, const std::string& s) {
  putInt(b, 0);
  putInt(b, uint32_t(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

// The offsets of the tail of a sound's record, from its end, with no callback.
constexpr size_t kEmitterPanFromEnd = 36, kVolumeFromEnd = 24, kPitchFromEnd = 20, kPanOffsetFromEnd = 16,
                 kKeyTagFromEnd = 8;

void setWord(ArchiveBytes& b, size_t at, uint32_t word) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = uint8_t(word >> (8 * i));
}

}  // namespace

// Emitter, sample name, pan record, own factors and callback come back; the
// key is written as none and the reserved word as 0. The sound gets a new
// voice, not started, and lives in the loaded emitter's list, out of the one
// it was in; the next update of its emitter starts it.
TEST_F(EmitterSoundTest, SoundRecordRoundTrip) {
  eSndEmiterOmni* speaker = keep(new eSndEmiterOmni(512, 2048));
  speaker->setName(eString("speaker"));
  speaker->_world.position = ePoint3(100, 0, 0);
  eSample* loop = sample("loop.wav", true);
  const eRef<eSoundCallback> callback = new eSoundCallback;
  eSound* saved = speaker->playWithCallback(loop, callback);
  ASSERT_NE(nullptr, saved);
  saved->setVolume(0.5f);
  saved->setPitch(1.5f);
  saved->setPanOffset(0.25f);
  const eSoundPan pan = saved->getPanRecord();
  ASSERT_EQ(-0.3f * 200 / 512, pan.pan) << "primed: 100 to the right of the ear";
  const ArchiveBytes bytes = savedSounds(speaker, {saved});
  EXPECT_EQ(1u, bytes[bytes.size() - kKeyTagFromEnd]) << "key: none";
  EXPECT_EQ(0u, bytes[bytes.size() - 4]) << "reserved";

  eSndEmiterAmb* other = keep(new eSndEmiterAmb);
  eSound* target = other->play(sample("other.wav", true));
  ASSERT_NE(nullptr, target);
  updateEmitterOnce(other);
  ASSERT_TRUE(target->isStarted());
  target->pause();
  const eRef<eSound> held = target;
  const eRef<eSndEmiter> back = keep(loadSounds(bytes, {target}).get());
  ASSERT_TRUE(back);
  EXPECT_STREQ("speaker", back->getName().c_str());
  EXPECT_EQ(0, other->soundCount());
  ASSERT_EQ(1, back->soundCount());
  EXPECT_EQ(target, back->soundAt(0));
  EXPECT_EQ(back.get(), target->getEmitter());
  EXPECT_EQ(loop, target->getSample()) << "fetched by its name";
  EXPECT_EQ(0.5f, target->getVolume());
  EXPECT_EQ(1.5f, target->getPitch());
  EXPECT_EQ(0.25f, target->getPanOffset());
  EXPECT_EQ(pan.pan, target->getPanRecord().pan);
  EXPECT_EQ(1.0f, target->getPanRecord().volume);
  EXPECT_EQ(1.0f, target->getPanRecord().third);
  ASSERT_NE(nullptr, target->getCallback());
  EXPECT_NE(callback.get(), target->getCallback()) << "a callback of its own, read from the record";
  EXPECT_EQ(&eSoundCallback::typeInfo, target->getCallback()->getTypeInfo());
  EXPECT_EQ(nullptr, target->getKey());
  EXPECT_FALSE(target->isStarted() || target->isFinished() || target->isPaused());
  ASSERT_NE(nullptr, target->getVoice());
  EXPECT_EQ(target, target->getVoice()->getSound());
  EXPECT_EQ(0, VirtualSound::playingCount()) << "the old voice is gone with its play";
  back->_world.position = ePoint3(100, 0, 0);
  updateEmitterOnce(back);
  EXPECT_TRUE(target->isStarted());
  EXPECT_EQ(1, VirtualSound::playingCount());
}

// Older writers stored the key that started a sound: tag 0 and its record
// (time, sample, volume, and from version 96 the random byte), which takes
// an entry that a later sound's key may name. Both are read and dropped.
TEST_F(EmitterSoundTest, SoundRecordReadsAndDropsAStoredKey) {
  eSndEmiterAmb* speaker = keep(new eSndEmiterAmb);
  eSample* hum = sample("hum.wav", true);
  for (int32_t version : {95, 96}) {
    SCOPED_TRACE(version);
    eSound* first = speaker->play(hum, 0.5f);
    eSound* second = speaker->play(hum, 0.25f);
    std::vector<size_t> ends;
    std::vector<int32_t> entries;
    const ArchiveBytes plain = savedSounds(speaker, {first, second}, version, &ends, &entries);
    ArchiveBytes bytes(plain.begin(), plain.begin() + ptrdiff_t(ends[0] - kKeyTagFromEnd));
    putInt(bytes, 0);
    putFloat(bytes, 12.5f);
    putString(bytes, "hum.wav");
    putFloat(bytes, 0.8f);
    if (version >= 96) bytes.push_back(1);
    bytes.insert(bytes.end(), plain.begin() + ptrdiff_t(ends[0] - 4), plain.begin() + ptrdiff_t(ends[1]));
    // The second key names the first's entry, taken after the first sound's.
    setWord(bytes, bytes.size() - kKeyTagFromEnd, uint32_t(entries[0] + 2));

    eRef<eSound> a = new eSound(hum, eSoundKey{}, speaker), b = new eSound(hum, eSoundKey{}, speaker);
    const eRef<eSndEmiter> back = keep(loadSounds(bytes, {a, b}).get());
    ASSERT_TRUE(back);
    for (eSound* s : {a.get(), b.get()}) {
      EXPECT_EQ(nullptr, s->getKey());
      EXPECT_EQ(hum, s->getSample());
    }
    EXPECT_EQ(0.5f, a->getVolume());
    EXPECT_EQ(0.25f, b->getVolume());
    EXPECT_EQ(2, back->soundCount());
  }
}

// Values from the file: factors that are no number, a sample that cannot be
// read and key tags that name no key are the archive's errors, naming the
// emitter.
TEST_F(EmitterSoundTest, SoundRecordRefusesDamagedValues) {
  eSndEmiterAmb* speaker = keep(new eSndEmiterAmb);
  speaker->setName(eString("fan"));
  eSample* loop = sample("loop.wav", true);
  eSound* sound = speaker->play(loop);
  const ArchiveBytes good = savedSounds(speaker, {sound});
  const size_t end = good.size();
  const uint32_t nan = std::bit_cast<uint32_t>(std::nanf("")), inf = std::bit_cast<uint32_t>(INFINITY);
  const struct {
    size_t fromEnd;
    uint32_t word;
    const char* message;
  } cases[] = {
      {kVolumeFromEnd, nan, "has volume nan"},
      {kPitchFromEnd, inf, "has pitch inf"},
      {kPanOffsetFromEnd, std::bit_cast<uint32_t>(-INFINITY), "has pan offset -inf"},
      {kEmitterPanFromEnd, nan, "has emitter pan nan"},
      {kKeyTagFromEnd, uint32_t(-1), "has key tag -1, which names no sound key"},
      {kKeyTagFromEnd, 2, "has key tag 2, which names no sound key"},  // the emitter's entry
      {kKeyTagFromEnd, 99, "has key tag 99, which names no sound key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    ArchiveBytes bytes = good;
    setWord(bytes, end - c.fromEnd, c.word);
    EXPECT_EXIT(
        {
          prepareToDie();
          eRef<eSound> s = new eSound(loop, speaker, nullptr);
          loadSounds(bytes, {s});
        },
        testing::ExitedWithCode(1), escaped(std::string("<memory image>: a sound of emitter \"fan\" ") + c.message));
  }
  ArchiveBytes lost = good;
  const std::string name = "loop.wav";
  const auto at = std::search(lost.begin(), lost.end(), name.begin(), name.end());
  ASSERT_NE(lost.end(), at);
  std::memcpy(&*at, "lost.wav", 8);
  EXPECT_EXIT(
      {
        prepareToDie();
        eRef<eSound> s = new eSound(loop, speaker, nullptr);
        loadSounds(lost, {s});
      },
      testing::ExitedWithCode(1),
      escaped("<memory image>: a sound of emitter \"fan\" plays sample \"lost.wav\", which cannot be read."));
}

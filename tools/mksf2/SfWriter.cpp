/*
 * Builds SoundFont 2 bank images. records flattens a Bank's samples, instruments and presets into
 * the file's header, bag and generator tables, each closed with its terminal record. bytes lays
 * those tables out as a little-endian RIFF sfbk file with INFO, sdta and pdta lists, leaving out
 * any chunk named in Records.omit. projectBank builds the game's bank from generated waves and a
 * noise burst. mostZonesPerNote counts, on a loaded bank, the most instrument zones that one key
 * and velocity select.
 */
#include "tools/mksf2/SfWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "audio/SoundFont.h"

namespace sf2 {

namespace {

// 0 for the key range, 1 for the velocity range, 3 for the instrument or
// sample, 2 for the others.
int rank(uint16_t number) {
  // Ranks put the key range first, the velocity range next, and the instrument or sample generator
  // last, matching the order the SF2 format requires.
  return number == kKeyRange ? 0 : number == kVelRange ? 1 : number == kInstrument || number == kSampleId ? 3 : 2;
}

// Each zone's bag records the index of its first generator. The stable sort leaves generators of
// equal rank in their given order.
void putZones(const std::vector<Zone>& zones, std::vector<Bag>& bags, std::vector<Gen>& gens) {
  for (const Zone& zone : zones) {
    bags.push_back({uint16_t(gens.size())});
    std::vector<Gen> ordered = zone.gens;
    std::stable_sort(ordered.begin(), ordered.end(), [](Gen a, Gen b) { return rank(a.number) < rank(b.number); });
    gens.insert(gens.end(), ordered.begin(), ordered.end());
  }
}

// Little-endian, least significant byte first: put(out, 0x1234, 2) appends 34 12.
void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void putName(std::vector<uint8_t>& out, const std::string& name) {
  // The name field is a fixed 20 bytes, zero-padded; longer names are cut, and a name of 20 or
  // more characters keeps no terminating zero.
  for (size_t i = 0; i < 20; ++i) out.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}

struct Writer {
  const Records& r;
  std::vector<uint8_t> out;

  void code(const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(id[i]));
  }
  // Chunks whose id is listed in r.omit are skipped by chunk below.
  bool omitted(const char* id) const { return std::find(r.omit.begin(), r.omit.end(), id) != r.omit.end(); }
  void chunk(const char* id, const std::vector<uint8_t>& body) {
    // An omitted chunk adds no bytes, and the list size patched later still matches what was
    // written.
    if (omitted(id)) return;
    code(id);
    put(out, uint32_t(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
  }
  // Appends a list and patches its size once its chunks are written.
  template <class F>
  void list(const char* type, F body) {
    // The size is written as 0 and patched after the body. It counts everything after the 8-byte
    // LIST header: a type code plus one chunk with a 4-byte body gives 4+8+4 = 16.
    const size_t at = out.size();
    code("LIST");
    put(out, 0, 4);
    code(type);
    body();
    const uint32_t size = uint32_t(out.size() - at - 8);
    for (int i = 0; i < 4; ++i) out[at + 4 + size_t(i)] = uint8_t(size >> (8 * i));
  }
  // Zero-terminated, then padded to an even length: "EMU8000" takes 8 bytes, and a 6-character
  // name takes 6+1+1.
  static std::vector<uint8_t> text(const std::string& s) {
    std::vector<uint8_t> b(s.begin(), s.end());
    b.push_back(0);
    if (b.size() % 2) b.push_back(0);
    return b;
  }
  static std::vector<uint8_t> bags(const std::vector<Bag>& bags) {
    std::vector<uint8_t> b;
    for (const Bag& bag : bags) {
      put(b, bag.genIndex, 2);
      put(b, 0, 2);  // every bag points at the terminal modulator
    }
    return b;
  }
  static std::vector<uint8_t> gens(const std::vector<Gen>& gens) {
    std::vector<uint8_t> b;
    for (const Gen& g : gens) {
      put(b, g.number, 2);
      put(b, g.amount, 2);
    }
    return b;
  }
};

}  // namespace

Records records(const Bank& bank) {
  Records r;
  r.name = bank.name;
  for (const Sample& s : bank.samples) {
    const uint32_t start = uint32_t(r.smpl.size());
    r.smpl.insert(r.smpl.end(), s.data.begin(), s.data.end());
    // Each sample is followed by 46 zero points, the minimum the SF2 format asks for after every
    // sample.
    r.smpl.insert(r.smpl.end(), 46, 0);
    // Offsets are absolute within smpl, and loop points given relative to the sample become
    // absolute: a second sample after an 800-point first one starts at 846.
    r.shdr.push_back({s.name, start, start + uint32_t(s.data.size()), start + s.loopStart, start + s.loopEnd, s.rate,
                      s.key, s.correction});
  }
  // The terminal records follow: EOS here, then EOI with a final bag and zero generator, and EOP
  // with the same. Each points past the real entries, so the previous entry's zone and generator
  // counts follow from the next index.
  r.shdr.push_back({"EOS", 0, 0, 0, 0, 0, 0, 0});
  for (const Instrument& i : bank.instruments) {
    r.inst.push_back({i.name, uint16_t(r.ibag.size())});
    putZones(i.zones, r.ibag, r.igen);
  }
  r.inst.push_back({"EOI", uint16_t(r.ibag.size())});
  r.ibag.push_back({uint16_t(r.igen.size())});
  r.igen.push_back({0, 0});
  for (const Preset& p : bank.presets) {
    r.phdr.push_back({p.name, p.program, p.bank, uint16_t(r.pbag.size())});
    putZones(p.zones, r.pbag, r.pgen);
  }
  r.phdr.push_back({"EOP", 0, 0, uint16_t(r.pbag.size())});
  r.pbag.push_back({uint16_t(r.pgen.size())});
  r.pgen.push_back({0, 0});
  return r;
}

std::vector<uint8_t> bytes(const Records& r) {
  Writer w{r, {}};
  w.code("RIFF");
  // The RIFF size is written as 0 and patched once everything is written.
  put(w.out, 0, 4);
  w.code("sfbk");
  w.list("INFO", [&] {
    // The version is 2.1, as two little-endian words (major, then minor).
    w.chunk("ifil", {2, 0, 1, 0});
    w.chunk("isng", Writer::text("EMU8000"));
    w.chunk("INAM", Writer::text(r.name));
  });
  w.list("sdta", [&] {
    std::vector<uint8_t> b;
    // Points go out as 16-bit little-endian two's complement through the uint16_t cast.
    for (int16_t v : r.smpl) put(b, uint16_t(v), 2);
    w.chunk("smpl", b);
  });
  w.list("pdta", [&] {
    std::vector<uint8_t> b;
    for (const PresetHeader& h : r.phdr) {
      putName(b, h.name);
      put(b, h.program, 2);
      put(b, h.bank, 2);
      put(b, h.bagIndex, 2);
      // Library, genre and morphology are written as zero.
      put(b, 0, 4);
      put(b, 0, 4);
      put(b, 0, 4);
    }
    w.chunk("phdr", b);
    w.chunk("pbag", Writer::bags(r.pbag));
    // Ten zero bytes make the one terminal modulator record that every bag's modulator index 0
    // refers to.
    w.chunk("pmod", std::vector<uint8_t>(10, 0));
    w.chunk("pgen", Writer::gens(r.pgen));
    b.clear();
    for (const InstrumentHeader& h : r.inst) {
      putName(b, h.name);
      put(b, h.bagIndex, 2);
    }
    w.chunk("inst", b);
    w.chunk("ibag", Writer::bags(r.ibag));
    w.chunk("imod", std::vector<uint8_t>(10, 0));
    w.chunk("igen", Writer::gens(r.igen));
    b.clear();
    for (const SampleHeader& h : r.shdr) {
      putName(b, h.name);
      put(b, h.start, 4);
      put(b, h.end, 4);
      put(b, h.loopStart, 4);
      put(b, h.loopEnd, 4);
      put(b, h.rate, 4);
      b.push_back(h.key);
      b.push_back(uint8_t(h.correction));
      put(b, 0, 2);                        // no linked sample
      // Sample type 1 (mono) for real samples, 0 for the EOS record.
      put(b, h.name == "EOS" ? 0 : 1, 2);  // mono
    }
    w.chunk("shdr", b);
  });
  // The RIFF size counts every byte after the first 8.
  const uint32_t size = uint32_t(w.out.size() - 8);
  for (int i = 0; i < 4; ++i) w.out[4 + size_t(i)] = uint8_t(size >> (8 * i));
  return w.out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& data) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
  return bool(file);
}

std::vector<int16_t> wave(Wave kind, int32_t period, int32_t cycles, int16_t amplitude) {
  std::vector<int16_t> out;
  for (int32_t i = 0; i < period * cycles; ++i) {
    // The phase runs from 0 to just under 1 each period. With period 4 the saw gives -1, -0.5, 0,
    // 0.5 times the amplitude, and the square is high for the first half.
    const double phase = double(i % period) / period;
    double v;
    switch (kind) {
      case kSine: v = std::sin(2 * M_PI * phase); break;
      case kSaw: v = 2 * phase - 1; break;
      default: v = phase < 0.5 ? 1 : -1; break;
    }
    out.push_back(int16_t(std::lrint(v * amplitude)));
  }
  return out;
}

std::vector<int16_t> noiseBurst(int32_t n, int16_t amplitude) {
  std::vector<int16_t> out;
  uint32_t seed = 0x2545f491;
  for (int32_t i = 0; i < n; ++i) {
    // A linear congruential generator with a fixed seed, so every call with the same n gives the
    // same burst.
    seed = seed * 1664525 + 1013904223;
    // The top 16 bits are shifted to -32768..32767, then scaled to -1..just under 1.
    const double noise = double(int32_t(seed >> 16) - 32768) / 32768;
    // The fade is squared, falling from 1 toward 0 across the burst.
    const double fade = 1 - double(i) / n;
    out.push_back(int16_t(std::lrint(noise * fade * fade * amplitude)));
  }
  return out;
}

Bank projectBank(int32_t period) {
  Bank b;
  const int16_t loud = 24000;
  const int32_t cycles = 8;
  // One cycle is period points, so at rate 440*period it plays at 440 Hz at root key 69: period
  // 100 gives 44000 Hz.
  const uint32_t rate = uint32_t(440 * period);
  // Each tone loops its last cycle: the first ones are the attack.
  auto tone = [&](const char* name, Wave kind) {
    const uint32_t length = uint32_t(period * cycles);
    // The loop covers the last cycle: with period 100 and 8 cycles it runs from 700 to 800.
    b.samples.push_back({name, wave(kind, period, cycles, loud), length - uint32_t(period), length, rate, 69, 0});
  };
  tone("sine", kSine);
  tone("saw", kSaw);
  tone("square", kSquare);
  // The noise has loop points 0,0, root key 60, and is 40 periods long.
  b.samples.push_back({"noise", noiseBurst(period * 40, loud), 0, 0, rate, 60, 0});
  auto looped = [](int32_t sample) { return Zone{{gen(kSampleId, sample), gen(kSampleModes, 1)}}; };
  // Instruments 0..2: one looping zone each; the saw swells and fades.
  b.instruments.push_back({"sine", {looped(0)}});
  Zone saw = looped(1);
  // In timecents, -2400 is 2^-2 = 0.25 s of attack and -1200 is 0.5 s of release.
  saw.gens.push_back(gen(kAttackVolEnv, -2400));
  saw.gens.push_back(gen(kReleaseVolEnv, -1200));
  b.instruments.push_back({"saw", {saw}});
  Zone square = looped(2);
  // 60 centibels, which is 6 dB quieter.
  square.gens.push_back(gen(kInitialAttenuation, 60));
  b.instruments.push_back({"square", {square}});
  // Instrument 3, the drum kit: noise bursts, lower keys lower, one zone a key.
  Instrument drums{"drums", {}};
  // A first zone with no sample generator acts as the instrument's global zone, giving every key a
  // 0.25 s release.
  drums.zones.push_back({{gen(kReleaseVolEnv, -2400)}});  // global
  const struct {
    uint8_t low, high;
    int32_t root;
  } kit[] = {{35, 40, 72}, {41, 50, 60}, {51, 59, 48}, {60, 81, 36}};
  for (const auto& k : kit)
    drums.zones.push_back(
        {{range(kKeyRange, k.low, k.high), gen(kScaleTuning, 0), gen(kOverridingRootKey, k.root), gen(kSampleId, 3)}});
  b.instruments.push_back(drums);

  auto preset = [&](const char* name, uint16_t program, uint16_t bank, std::vector<int32_t> instruments) {
    Preset p{name, program, bank, {}};
    // The zones carry no key range, so a preset with two instruments ("Organ") sounds both of them
    // on every note.
    for (int32_t i : instruments) p.zones.push_back({{gen(kInstrument, i)}});
    b.presets.push_back(p);
  };
  preset("Sine Lead", 0, 0, {0});
  preset("Saw Pad", 1, 0, {1});
  preset("Square Bass", 2, 0, {2});
  preset("Organ", 3, 0, {0, 2});  // two zones a note
  preset("Drum Kit", 0, 128, {3});
  return b;
}

int32_t mostZonesPerNote(const eSoundFont& bank) {
  int32_t most = 0;
  // Tries every preset, every key 0..127 and every velocity 1..127. For each preset zone that
  // matches and has an instrument, it adds up the instrument zones that match the same key and
  // velocity.
  for (const eSfPreset* preset : bank.presets())
    for (int32_t key = 0; key < 128; ++key)
      for (int32_t velocity = 1; velocity < 128; ++velocity) {
        int32_t zones = 0;
        for (const eSfZone* pz : preset->_zones) {
          if (!pz->matches(key, velocity) || !pz->instrument()) continue;
          // matches adds as 0 or 1.
          for (const eSfZone* iz : pz->instrument()->_zones) zones += iz->matches(key, velocity);
        }
        most = std::max(most, zones);
      }
  return most;
}

}  // namespace sf2

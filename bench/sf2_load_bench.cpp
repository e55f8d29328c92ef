// sf2_load_bench: loading a SoundFont bank (the project's 11 MB bench bank,
// or the file named) through our reader beside FluidSynth's
// fluid_synth_sfload (Debian's libfluidsynth-dev, linked into the benchmarks
// only), measured in the same run, in ms per load. Both sides read the file
// from disk each time. The answer compared: the same number of presets.
// Arguments: [bank.sf2] [runs] (default 5).
#include <fluidsynth.h>

#include <cstdio>
#include <filesystem>

#include "audio/SoundFont.h"
#include "bench/sf2_bank.h"
#include "bench_report.h"
#include "bench_timing.h"
#include "core/io/Directories.h"
#include "core/lang/Startup.h"

int main(int argc, char** argv) {
  coreStartup();
  std::string folder;
  const std::string path = argc > 1 ? std::filesystem::absolute(argv[1]).string() : writeBenchBank(folder);
  const int runs = sizeArgument(argc, argv, 2, 5, "[bank.sf2] [runs]");
  if (path.empty()) {
    std::fprintf(stderr, "cannot write the bench bank\n");
    return 1;
  }
  // Our file layer reads below the media folder: the bank's own folder.
  const std::filesystem::path file(path);
  const std::string dir = file.parent_path().string() + "/";
  setSearchDirectories(eWString(dir.c_str()), eWString(dir.c_str()));
  const std::string name = file.filename().string();

  eSoundFont bank;
  int32_t result = -1;
  const double ours = bestOf(runs, [&] { result = bank.load(name.c_str(), 44100); });
  const size_t ourPresets = bank.presets().size();

  fluid_settings_t* settings = new_fluid_settings();
  fluid_synth_t* synth = new_fluid_synth(settings);
  int id = -1;
  int theirPresets = 0;
  const double theirs = bestOf(runs, [&] {
    if (id >= 0) fluid_synth_sfunload(synth, id, 0);
    id = fluid_synth_sfload(synth, path.c_str(), 0);
  });
  if (fluid_sfont_t* sfont = id >= 0 ? fluid_synth_get_sfont_by_id(synth, id) : nullptr) {
    fluid_sfont_iteration_start(sfont);
    while (fluid_sfont_iteration_next(sfont)) ++theirPresets;
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  const uintmax_t bytes = std::filesystem::file_size(file);
  if (!folder.empty()) std::filesystem::remove_all(folder);

  BenchReport report(BenchReport::kPeer, "FluidSynth's fluid_synth_sfload, the same file");
  std::printf("%s: %llu bytes; presets: ours %zu, FluidSynth %d\n", path.c_str(),
              static_cast<unsigned long long>(bytes), ourPresets, theirPresets);
  report.time("bank load", "ms", ours * 1000, theirs * 1000,
              result == eSoundFont::kBankLoaded && id >= 0 && int(ourPresets) == theirPresets);
  return report.exitCode();
}

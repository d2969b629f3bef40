// huecast-bench: the colour engine and the generator against Little CMS in one run, ending with
// a table of medians, ratios and the targets they are held to.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "BenchData.h"
#include "PeakMemory.h"
#include "ZlibReference.h"
#include "clutgen/ClutBases.h"
#include "clutgen/ClutBuilder.h"
#include "clutgen/Previews.h"
#include "color/ProcessImage.h"
#include "common/LogSink.h"
#include "common/MessageSink.h"
#include "common/ParallelFor.h"
#include "engine/Proof.h"
#include "imagefile/ImageWriter.h"
#include "profile/ProfileFile.h"
#include "report/RoundTrip.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast::bench {
namespace {

// Each Google Benchmark registration repeats this many times, and the child-process measurements
// run this many times as well, so every median is the middle value of five.
constexpr int kRepetitions = 5;

// The two ways through the pipelines the targets name: the main window's start-up boxes with
// the A2B CLUT switched on, and every stage off, where both CLUT stages are the formulas.
struct PathCase {
    // Part of the benchmark name, so it must match between registration and the table lookups.
    const char* name;
    const char* title;
    // Together with `b2a`, this is handed to PipelineSetup as-is.
    StageSwitches a2b;
    StageSwitches b2a;
};
// On the A2B side only the third switch is on. The B2A side uses the start-up set.
constexpr PathCase kClutPath{"clut", "CLUT path", {false, false, true, false}, kB2AStartupStages};
// The empty braces value-initialise both StageSwitches, which leaves every stage off.
constexpr PathCase kFormulaPath{"formula", "formula path", {}, {}};

// Gives "6000x4000" for the full image and "400x400" for the display image.
std::string SizeName(const Raster& image) {
    return std::to_string(image.width) + "x" + std::to_string(image.height);
}

// For the full image on the CLUT path this gives "process/6000x4000/clut/optimized".
// PrintProcessRows rebuilds the same string to look up the median, so the two must stay in step.
std::string ProcessName(const Raster& image, const PathCase& path, const char* how) {
    std::string name = "process/";
    name += SizeName(image);
    name += '/';
    name += path.name;
    name += '/';
    name += how;
    return name;
}

// Gives, for example, "process/400x400/lcms", which PrintProcessRows looks up as the baseline for
// its ratios.
std::string LcmsName(const Raster& image) {
    std::string name = "process/";
    name += SizeName(image);
    name += "/lcms";
    return name;
}

// kIsRate makes the library divide the counter by the elapsed time. For example, one iteration
// over 24 MP in 0.5 s shows as 48 MP/s.
void SetPixelRate(benchmark::State& state, const Raster& image) {
    state.counters["MP/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * image.width * image.height / 1e6,
        benchmark::Counter::kIsRate);
}

void BenchProcess(benchmark::State& state, const BenchData& data, const Raster& image,
                  PathCase path, bool optimized) {
    ColorRegisters reg;
    // Sized beforehand and kept between runs, as the main window keeps its image control's.
    Raster output;
    // Allocated before the timed loop, so each iteration measures only the conversion into an
    // existing buffer.
    output.Reset(image.width, image.height, 0);
    // Pairs the decoded A2B and B2A records of the shared store with this path's stage switches.
    const PipelineSetup setup{data.store->a2b, path.a2b, data.store->b2a, path.b2a};
    for (auto _ : state) {
        if (optimized)
            ProcessRaster(reg, setup, image, output);
        else
            ProcessRasterPixelByPixel(reg, setup, image, output);
        // Tells the compiler the output is used, so the conversion cannot be optimised away.
        benchmark::DoNotOptimize(output.bytes.data());
    }
    SetPixelRate(state, image);
}

void BenchLcms(benchmark::State& state, const BenchData& data, const Raster& image) {
    // The same profile is used as input and output with 8-bit BGR on both sides and the perceptual
    // intent. This makes Little CMS convert device to PCS and back, which is the round trip the
    // colour engine does.
    cmsHPROFILE profile = cmsOpenProfileFromFile(data.profile.c_str(), "r");
    cmsHTRANSFORM transform =
        cmsCreateTransform(profile, TYPE_BGR_8, profile, TYPE_BGR_8, INTENT_PERCEPTUAL, 0);
    Raster output;
    output.Reset(image.width, image.height, 0);
    for (auto _ : state) {
        // The whole image goes through in one call, with the pixel count given as width times
        // height.
        cmsDoTransform(transform, image.bytes.data(), output.bytes.data(),
                       static_cast<cmsUInt32Number>(image.width) * image.height);
        benchmark::DoNotOptimize(output.bytes.data());
    }
    // Creation and deletion of the transform happen outside the timed loop, so only cmsDoTransform
    // is measured.
    cmsDeleteTransform(transform);
    cmsCloseProfile(profile);
    SetPixelRate(state, image);
}

// What the generator window does when a setting changes.
void BenchGeneratorRefresh(benchmark::State& state) {
    // Default settings are used, so every iteration does identical work.
    const GeneratorSettings settings;
    ColorRegisters reg;
    for (auto _ : state) {
        Raster gray = DrawGrayBalancePreview(reg, settings);
        // Deriving the hue tables is part of a refresh, so it is timed together with the three
        // previews.
        const HueTables tables = DeriveHueTables(settings);
        Raster saturation = DrawSaturationPreview(reg, settings);
        Raster hue = DrawHuePreview(reg, settings, tables);
        benchmark::DoNotOptimize(gray.bytes.data());
        benchmark::DoNotOptimize(saturation.bytes.data());
        benchmark::DoNotOptimize(hue.bytes.data());
    }
}

void BenchBuildClut(benchmark::State& state, const BenchData& data, int gridPoints) {
    // A heap copy of the loaded B2A record, so changing its grid size leaves the shared store
    // untouched.
    auto b2a = std::make_unique<LutRecord>(data.store->b2a);
    // RegisterAll passes 33 or 35 here.
    b2a->gridPoints = gridPoints;
    const GeneratorSettings settings;
    const HueTables tables = DeriveHueTables(settings);
    ColorRegisters reg;
    MessageList messages;
    for (auto _ : state) {
        BuildB2AClut(reg, *b2a, settings, tables, messages);
        benchmark::DoNotOptimize(b2a->clut.data());
    }
}

void BenchProfileLoad(benchmark::State& state, const BenchData& data) {
    // One store is reused, and each iteration's load overwrites what the previous one left in it.
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    for (auto _ : state) {
        LoadProfile(data.megabyteProfile, *store, log);
        benchmark::DoNotOptimize(store->b2a.clut.data());
    }
    // Reports the size of the profile from the last load, in megabytes.
    state.counters["MB"] = static_cast<double>(store->buffer.ProfileSize) / 1e6;
}

// A lut16 profile whose tables sample sRGB on a `gridPoints` grid, loaded.
std::unique_ptr<ProfileStore> LoadedSrgbLutProfile(int gridPoints) {
    const test::TempDir dir;
    test::WriteLcmsSrgbLutProfile(dir / "srgb.icm", gridPoints);
    auto store = std::make_unique<ProfileStore>();
    LineLog log;
    // Only the decoded store is returned; the TempDir object goes out of scope when the function
    // ends.
    LoadProfile(dir / "srgb.icm", *store, log);
    return store;
}

// The round-trip report of a 35-point profile, as the report window recomputes it after an
// edit: both profiles' figures and the edit's effect.
void BenchReport(benchmark::State& state) {
    const auto store = LoadedSrgbLutProfile(35);
    // Captured once as the profile before the edit. The loop serialises the store again for the
    // after side, so that serialisation is part of the timed report.
    const std::vector<uint8_t> bytes = CurrentProfileBytes(*store);
    for (auto _ : state) {
        RoundTripReport report = ComputeReport(bytes, CurrentProfileBytes(*store), 0);
        benchmark::DoNotOptimize(report.after.mean);
    }
}

// Build Table on the profile or on the device of a 33-point lut16 profile whose tables sample
// sRGB, with a correction so that every node moves.
void BenchBuildOnBase(benchmark::State& state, BuildBase base) {
    const auto store = LoadedSrgbLutProfile(33);
    const std::vector<uint8_t> bytes = CurrentProfileBytes(*store);
    GeneratorSettings settings;
    settings.hueSat[1] = 150;
    const HueTables tables = DeriveHueTables(settings);
    MessageList messages;
    for (auto _ : state) {
        // Each iteration builds from the same bytes and settings, so the runs repeat identical
        // work.
        const auto line = BuildB2AClutOnBase(base, bytes, *store, settings, tables, messages);
        benchmark::DoNotOptimize(line);
    }
}

// The proof window's refresh: the 400 x 400 picture through a 33-point profile's B2A0 and A2B0
// to sRGB, with the gamut figures, as it follows a control of the generator.
void BenchProof(benchmark::State& state, const BenchData& data) {
    const auto store = LoadedSrgbLutProfile(33);
    const std::vector<uint8_t> bytes = CurrentProfileBytes(*store);
    // The window keeps what the picture means; a refresh makes the printer's side and prints.
    const std::vector<Lab> intended = IntendedColours(ProofSource({}, 0), data.display);
    for (auto _ : state) {
        // Constructed inside the loop so that setting up the printer counts in the refresh time,
        // as it does when the window refreshes.
        const ProofPrinter printer(bytes, 0, kDefaultGamutWarning);
        ProofResult proof =
            PrintIntended(printer, intended, data.display.width, data.display.height);
        benchmark::DoNotOptimize(proof.picture.bytes.data());
    }
}

// The full-size picture written as the command line writes it, through the safe write (a
// temporary file, fsync, rename) into the bench's folder, replacing the file of the run before.
struct WriteCase {
    const char* name;  // of the benchmark
    const char* file;  // its extension chooses the format
    ImageWriteOptions options;
};
// The order is relied on elsewhere. Entry 0, the uncompressed TIFF, is the divisor in
// PrintWriteRows, and main checks entries 1 and 2 before measuring the zlib reference sizes.
const WriteCase kWriteCases[] = {
    {"write/24MP/tiff-none", "write.tif", {}},
    {"write/24MP/png", "write.png", {}},
    {"write/24MP/tiff-deflate", "deflate.tif", {.compression = TiffCompression::kDeflate}},
};

void BenchWrite(benchmark::State& state, const BenchData& data, const WriteCase& c) {
    // Every iteration writes the same path, replacing the previous file.
    const auto path = data.folder / c.file;
    for (auto _ : state)
        WriteImageFile(data.full, path, c.options);
    // The size of the file from the last iteration, which PrintWriteRows reads again from disk.
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

// Full-size runs take long enough to be timed once per repetition.
void Register(benchmark::internal::Benchmark* benchmark, bool oneIterationPerRun) {
    // Wall-clock time rather than CPU time, so work spread over threads counts once by its elapsed
    // span. Results are reported in milliseconds.
    benchmark->Repetitions(kRepetitions)->UseRealTime()->Unit(benchmark::kMillisecond);
    // Without this, Google Benchmark picks the iteration count itself, which on 24 MP inputs would
    // mean many slow iterations.
    if (oneIterationPerRun)
        benchmark->Iterations(1);
}

void RegisterAll(const BenchData& data) {
    // The lambdas keep `data` by reference and the image by pointer, so `data` must outlive
    // RunSpecifiedBenchmarks; main keeps it alive until it returns.
    for (const Raster* image : {&data.full, &data.display}) {
        // Only the full-size image is timed once per repetition.
        const bool large = image == &data.full;
        for (const PathCase& path : {kClutPath, kFormulaPath}) {
            for (const bool optimized : {false, true}) {
                const std::string name =
                    ProcessName(*image, path, optimized ? "optimized" : "pixel-by-pixel");
                Register(benchmark::RegisterBenchmark(
                             name.c_str(),
                             [&data, image, path, optimized](benchmark::State& s) {
                                 BenchProcess(s, data, *image, path, optimized);
                             }),
                         large);
            }
        }
        const std::string name = LcmsName(*image);
        Register(
            benchmark::RegisterBenchmark(
                name.c_str(), [&data, image](benchmark::State& s) { BenchLcms(s, data, *image); }),
            large);
    }
    // By this point there are ten process registrations: two images, each with two paths times two
    // ways, plus Little CMS.
    Register(benchmark::RegisterBenchmark("generator/refresh", BenchGeneratorRefresh), false);
    for (const int n : {33, 35}) {
        const std::string name = "generator/build-clut/" + std::to_string(n);
        Register(benchmark::RegisterBenchmark(
                     name.c_str(), [&data, n](benchmark::State& s) { BenchBuildClut(s, data, n); }),
                 false);
    }
    Register(benchmark::RegisterBenchmark(
                 "profile/load-1MB", [&data](benchmark::State& s) { BenchProfileLoad(s, data); }),
             false);
    Register(benchmark::RegisterBenchmark("report/round-trip-35", BenchReport), false);
    Register(benchmark::RegisterBenchmark("proof/400x400",
                                          [&data](benchmark::State& s) { BenchProof(s, data); }),
             false);
    // `c` refers to an element of the static array, so capturing it by reference stays valid for
    // as long as the program runs.
    for (const WriteCase& c : kWriteCases) {
        Register(benchmark::RegisterBenchmark(
                     c.name, [&data, &c](benchmark::State& s) { BenchWrite(s, data, c); }),
                 true);
    }
    Register(benchmark::RegisterBenchmark(
                 "generator/build-on-profile/33",
                 [](benchmark::State& s) { BenchBuildOnBase(s, BuildBase::kProfile); }),
             false);
    Register(benchmark::RegisterBenchmark(
                 "generator/build-on-device/33",
                 [](benchmark::State& s) { BenchBuildOnBase(s, BuildBase::kDevice); }),
             false);
}

// Keeps the console output and remembers the median wall time of each benchmark, in seconds.
class MedianCollector : public benchmark::ConsoleReporter {
  public:
    // Colour codes are used only when stdout is a terminal, so piped or redirected output stays
    // plain.
    MedianCollector() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    // Median aggregates exist only because Repetitions is greater than one. They are keyed by the
    // registered name, which is the key the table uses to look them up.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Failed benchmarks are left out of the map, so the table prints them as "not run".
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" &&
                !run.error_occurred)
                seconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / Per(run.time_unit);
        }
        // Hands the runs on, so the usual console output still appears.
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;

  private:
    static double Per(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e9;
            case benchmark::kMicrosecond:
                return 1e6;
            case benchmark::kMillisecond:
                return 1e3;
            case benchmark::kSecond:
                return 1;
        }
        // Fallback for any unit the switch does not list.
        return 1;
    }
};

struct MemoryResult {
    const char* output;  // "png" or "bmp"
    double peakBytes = 0;
    double decodedBytes = 0;
};

// The full-size image as a JPEG, as photographs come.
std::filesystem::path WriteFullSizeJpeg(const BenchData& data) {
    const Raster& image = data.full;
    // Swaps bytes 0 and 2 of each pixel, because the encoder is told the buffer is RGB. For
    // example, bytes (10, 20, 30) become (30, 20, 10).
    test::Bytes rgb(image.bytes.size());
    for (size_t p = 0; p < rgb.size(); p += 3) {
        rgb[p] = image.bytes[p + 2];
        rgb[p + 1] = image.bytes[p + 1];
        rgb[p + 2] = image.bytes[p];
    }
    const auto jpeg = data.folder / "photo.jpg";
    const test::Bytes encoded =
        test::EncodeJpeg(image.width, image.height, rgb, test::JpegColour::kRgb, 90);
    std::FILE* file = std::fopen(jpeg.c_str(), "wb");
    // A short write counts as a failure. The file is closed in either case before the exception is
    // thrown.
    const bool written =
        file != nullptr && std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
    if (file != nullptr)
        std::fclose(file);
    if (!written)
        throw std::runtime_error("cannot write " + jpeg.string());
    return jpeg;
}

// Peak resident memory of `huecast-cli process --full-size` on the full-size JPEG (baseline,
// chroma halved, as cameras write them), writing PNG and BMP: the median of the runs for each.
std::vector<MemoryResult> MeasureProcessMemory(const BenchData& data) {
    const auto jpeg = WriteFullSizeJpeg(data);
    std::vector<MemoryResult> results;
    for (const char* output : {"png", "bmp"}) {
        std::vector<double> peaks;
        for (int run = 0; run < kRepetitions; ++run) {
            // Every run writes the same output file, "out.png" or "out.bmp".
            const std::string out = (data.folder / "out.").string() + output;
            peaks.push_back(static_cast<double>(
                PeakResidentBytesOf({HUECAST_CLI, "process", data.profile.string(), jpeg.string(),
                                     out, "--a2b", "clut", "--full-size"})));
        }
        // After sorting, index size / 2 is the median: index 2 of five runs.
        std::sort(peaks.begin(), peaks.end());
        results.push_back(
            {output, peaks[peaks.size() / 2], static_cast<double>(data.full.bytes.size())});
    }
    return results;
}

// Whole runs at full size, file to file: an uncompressed 24 MP TIFF in and a TIFF out, a
// command of huecast-cli against Little CMS's own `tificc` doing the same work on the same
// picture, the median of the runs. The tester's paths are held against tificc's default
// (precalculated) transform; the rendered view and the proof, which evaluate the tables as they
// are, against tificc without precalculation (-c0), the same computation.
struct WholeProcessResult {
    const char* path;  // "CLUT", "formula", "rendered view", "proof"
    double speedTarget = 3;
    double memoryTarget = 1.5;
    ChildRun huecast, tificc;
    bool tificcRan = false;
};

std::vector<WholeProcessResult> MeasureWholeProcess(const BenchData& data) {
    const auto tiff = data.folder / "photo.tif";
    WriteImageFile(data.full, tiff, ImageWriteOptions{});
    const auto out = (data.folder / "out.tif").string();
    const std::string profile = data.profile.string();
    // Takes the runs by value so that sorting leaves the caller's vector alone. Time and memory
    // are chosen independently: seconds from the run with the median time, peakBytes from the run
    // with the median peak. The two reported figures can therefore come from different runs.
    const auto median = [](std::vector<ChildRun> runs) {
        std::sort(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.seconds < b.seconds; });
        ChildRun m = runs[runs.size() / 2];
        std::sort(runs.begin(), runs.end(),
                  [](auto& a, auto& b) { return a.peakBytes < b.peakBytes; });
        m.peakBytes = runs[runs.size() / 2].peakBytes;
        return m;
    };
    struct Case {
        const char* name;
        std::vector<std::string> ours;    // after huecast-cli
        std::vector<std::string> theirs;  // after tificc, before the files
        double speedTarget, memoryTarget;
    };
    const Case cases[] = {
        {"CLUT",
         {"process", profile, tiff.string(), out, "--a2b", "clut", "--full-size"},
         {"-i" + profile, "-o" + profile, "-t0"},
         3,
         1.5},
        {"formula",
         {"process", profile, tiff.string(), out, "--a2b", "none", "--b2a", "none", "--full-size"},
         {"-i" + profile, "-o" + profile, "-t0"},
         3,
         1.5},
        {"rendered view",
         {"process", profile, tiff.string(), out, "--view", "rendered", "--full-size"},
         {"-c0", "-i" + profile, "-o" + profile, "-t0"},
         1.5,
         1},
        {"proof",
         {"proof", profile, tiff.string(), out, "--full-size"},
         {"-c0", "-i*sRGB", "-o*sRGB", "-p" + profile, "-t0", "-m1"},
         1.5,
         1},
    };
    std::vector<WholeProcessResult> results;
    for (const Case& c : cases) {
        // Each case carries its own targets: the looser ones for the rendered view and the proof,
        // which tificc runs with -c0.
        WholeProcessResult r{c.name, c.speedTarget, c.memoryTarget, {}, {}, false};
        std::vector<ChildRun> ours, theirs;
        for (int run = 0; run < kRepetitions; ++run) {
            std::vector<std::string> argv = {HUECAST_CLI};
            argv.insert(argv.end(), c.ours.begin(), c.ours.end());
            // Not guarded here. A failure of huecast-cli propagates to main's catch, which then
            // leaves `whole` empty.
            ours.push_back(RunChild(argv));
            // A tificc failure is swallowed run by run, for example when the binary is absent. If
            // no run succeeds, `tificcRan` stays false.
            try {
                std::vector<std::string> tificc = {"/usr/bin/tificc"};
                tificc.insert(tificc.end(), c.theirs.begin(), c.theirs.end());
                // The input and output files come last on tificc's command line.
                tificc.insert(tificc.end(), {tiff.string(), out});
                theirs.push_back(RunChild(tificc));
            } catch (const std::exception&) {
            }
        }
        r.huecast = median(ours);
        if (!theirs.empty()) {
            r.tificc = median(theirs);
            r.tificcRan = true;
        }
        results.push_back(r);
    }
    return results;
}

// ---- the table ----

void PrintRule() {
    // A rule 96 characters wide, the width of the table rows.
    std::printf("%s\n", std::string(96, '-').c_str());
}

// Returns null for a benchmark that was filtered out or failed, and each row printer shows that as
// "not run".
const double* Find(const std::map<std::string, double>& seconds, const std::string& name) {
    const auto it = seconds.find(name);
    return it == seconds.end() ? nullptr : &it->second;
}

const char* Verdict(bool met) {
    return met ? "met" : "MISSED";
}

void PrintProcessRows(const std::map<std::string, double>& seconds, const Raster& image,
                      double colors, const PathCase& path, bool large) {
    // 24 MP for the full image and 0.16 MP for the display image.
    const double megapixels = image.width * static_cast<double>(image.height) / 1e6;
    const double* lcms = Find(seconds, LcmsName(image));
    std::printf("PROCESS %s (%.2f M colours), %s\n", SizeName(image).c_str(), colors / 1e6,
                path.title);
    auto row = [&](const char* label, const double* s, const std::string& target) {
        if (s == nullptr) {
            std::printf("  %-34s %s\n", label, "not run");
            return;
        }
        // For example, 0.25 s on 24 MP prints 250.00 ms and 96.0 MP/s. A Little CMS ratio above 1
        // means faster than Little CMS.
        std::printf("  %-34s %10.2f ms %9.1f MP/s", label, *s * 1e3, megapixels / *s);
        if (lcms)
            std::printf(" %8.2f x Little CMS", *lcms / *s);
        std::printf("   %s\n", target.c_str());
    };
    row("pixel by pixel (reference)", Find(seconds, ProcessName(image, path, "pixel-by-pixel")),
        "");
    const double* fast = Find(seconds, ProcessName(image, path, "optimized"));
    std::string target;
    // The verdict needs the Little CMS baseline. Without it, the target column stays empty.
    if (fast && large && lcms) {
        target = "target >= 4 x Little CMS: ";
        target += Verdict(*lcms / *fast >= 4);
    } else if (fast && !large && lcms) {
        // The GUI's case: a refresh within a frame, and well ahead of the colour engine.
        target = "target >= 2 x Little CMS, < 16 ms: ";
        target += Verdict(*lcms / *fast >= 2 && *fast < 0.016);
    }
    row("optimized", fast, target);
    row("Little CMS cmsDoTransform", lcms, "");
}

void PrintTimeRow(const std::map<std::string, double>& seconds, const char* label,
                  const std::string& name, double limit) {
    const double* s = Find(seconds, name);
    if (s == nullptr) {
        std::printf("%-36s %s\n", label, "not run");
        return;
    }
    std::printf("%-36s %10.2f ms", label, *s * 1e3);
    // A limit of zero prints the time without a target.
    if (limit > 0)
        std::printf("%41starget < %.0f ms: %s", "", limit * 1e3, Verdict(*s < limit));
    std::printf("\n");
}

// What the compressed writes are held to: the sizes libpng and libtiff make at zlib's default
// level, measured once on the same picture.
struct ZlibSizes {
    int64_t png = 0, tiffDeflate = 0;
};

ZlibSizes MeasureZlibSizes(const BenchData& data) {
    // Both sizes come from data.full; the TIFF size also needs the bench folder.
    return {LibpngDefaultBytes(data.full), ZlibTiffBytes(data.full, data.folder)};
}

// The compressed writes within 4 x of the uncompressed TIFF write of the same picture, their
// files at most 10 % larger than zlib's default level makes.
void PrintWriteRows(const std::map<std::string, double>& seconds, const BenchData& data,
                    const std::optional<ZlibSizes>& zlib) {
    // The uncompressed TIFF time is the divisor for both compressed writes.
    const double* plain = Find(seconds, kWriteCases[0].name);
    // The second field is the zlib reference size. It is 0 for the uncompressed write and whenever
    // zlib was not measured, which suppresses the size line.
    const std::pair<const char*, int64_t> labels[] = {
        {"24 MP uncompressed TIFF write", 0},
        {"24 MP PNG write", zlib ? zlib->png : 0},
        {"24 MP deflate TIFF write", zlib ? zlib->tiffDeflate : 0}};
    for (size_t i = 0; i < std::size(kWriteCases); ++i) {
        const WriteCase& c = kWriteCases[i];
        const double* s = Find(seconds, c.name);
        const auto file = data.folder / c.file;
        // The file exists only if its benchmark ran, so both the median and the file are required.
        if (s == nullptr || !std::filesystem::exists(file)) {
            std::printf("%-36s %s\n", labels[i].first, "not run");
            continue;
        }
        const double megabytes = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
        std::printf("%-36s %10.2f ms %8.1f MB", labels[i].first, *s * 1e3, megabytes);
        if (i > 0 && plain) {
            const double ratio = *s / *plain;
            std::printf(
                "   %.2f x the uncompressed TIFF write   target within 4 x of the "
                "uncompressed TIFF write: %s",
                ratio, Verdict(ratio <= 4));
        }
        std::printf("\n");
        if (i > 0 && labels[i].second > 0) {
            // For example, a 50.0 MB file against a 46.0 MB reference gives 1.087, which is met.
            const double size = megabytes * 1e6 / static_cast<double>(labels[i].second);
            std::printf(
                "%-36s %.3f x the %.1f MB zlib's default level makes   target <= 1.10 x: "
                "%s\n",
                "", size, static_cast<double>(labels[i].second) / 1e6, Verdict(size <= 1.10));
        }
    }
}

void PrintWholeProcessRows(const std::vector<WholeProcessResult>& whole) {
    for (const WholeProcessResult& w : whole) {
        if (!w.tificcRan) {
            std::printf("Whole run, 24 MP TIFF to TIFF, %s: %.2f s, %.1f MB; tificc not run\n",
                        w.path, w.huecast.seconds, w.huecast.peakBytes / 1e6);
            continue;
        }
        // Speed is tificc's time over ours, so higher is better. Memory is our peak over tificc's,
        // so lower is better.
        const double speed = w.tificc.seconds / w.huecast.seconds;
        const double memory =
            static_cast<double>(w.huecast.peakBytes) / static_cast<double>(w.tificc.peakBytes);
        std::printf(
            "Whole run, 24 MP TIFF to TIFF, %s: %.2f s vs tificc %.2f s = %.2f x   target "
            ">= %g x: %s\n",
            w.path, w.huecast.seconds, w.tificc.seconds, speed, w.speedTarget,
            Verdict(speed >= w.speedTarget));
        std::printf(
            "Peak memory, the same: %.1f MB vs tificc %.1f MB = %.2f x   target <= %g x: %s\n",
            w.huecast.peakBytes / 1e6, w.tificc.peakBytes / 1e6, memory, w.memoryTarget,
            Verdict(memory <= w.memoryTarget));
    }
}

// A JPEG at full size is decoded band by band: its peak is held to tificc's on the same picture
// as an uncompressed TIFF (the median of tificc's runs in MeasureWholeProcess).
void PrintJpegMemoryRows(const BenchData& data, const std::vector<MemoryResult>& memory,
                         const std::vector<WholeProcessResult>& whole) {
    if (memory.empty()) {
        std::printf("Peak memory, process --full-size: not run\n");
        return;
    }
    double tificc = 0;
    // Keeps the peak from the last case whose tificc ran, so a later case overrides an earlier
    // one.
    for (const WholeProcessResult& w : whole)
        if (w.tificcRan)
            tificc = static_cast<double>(w.tificc.peakBytes);
    for (const MemoryResult& m : memory) {
        std::printf(
            "Peak memory, process --full-size %.0f MP JPEG to %s: %.1f MB = %.2f x the "
            "decoded image (%.1f MB)",
            data.full.width * static_cast<double>(data.full.height) / 1e6, m.output,
            m.peakBytes / 1e6, m.peakBytes / m.decodedBytes, m.decodedBytes / 1e6);
        if (tificc > 0)
            std::printf("   vs tificc on it as TIFF %.1f MB = %.2f x   target <= 1 x: %s",
                        tificc / 1e6, m.peakBytes / tificc, Verdict(m.peakBytes <= tificc));
        else
            std::printf("   tificc not run");
        std::printf("\n");
    }
}

void PrintTable(const std::map<std::string, double>& seconds, const BenchData& data,
                const std::vector<MemoryResult>& memory,
                const std::vector<WholeProcessResult>& whole,
                const std::optional<ZlibSizes>& zlib) {
    std::printf("\n");
    PrintRule();
    std::printf(
        "HueCast targets: medians of %d runs, wall time, %d hardware threads, Little CMS %d\n",
        kRepetitions, HardwareWorkers(), LCMS_VERSION);
    PrintRule();
    // Full-size rows first, then display size, each with the CLUT path before the formula path.
    for (const bool large : {true, false}) {
        for (const PathCase& path : {kClutPath, kFormulaPath}) {
            PrintProcessRows(seconds, large ? data.full : data.display,
                             static_cast<double>(large ? data.fullColors : data.displayColors),
                             path, large);
        }
    }
    PrintTimeRow(seconds, "Generator refresh (three previews)", "generator/refresh", 0.016);
    PrintTimeRow(seconds, "BuildB2AClut, 33 grid points", "generator/build-clut/33", 0);
    PrintTimeRow(seconds, "BuildB2AClut, 35 grid points", "generator/build-clut/35", 0.050);
    const double megabytes =
        static_cast<double>(std::filesystem::file_size(data.megabyteProfile)) / 1e6;
    // to_string prints six decimals, and the first four characters keep, for example, "1.06" of
    // "1.062345".
    const std::string load = "Profile load, " + std::to_string(megabytes).substr(0, 4) + " MB";
    PrintTimeRow(seconds, load.c_str(), "profile/load-1MB", 0);
    PrintTimeRow(seconds, "Round-trip report, 35 grid points", "report/round-trip-35", 1.0);
    PrintTimeRow(seconds, "Proof, 400 x 400 with the gamut figures", "proof/400x400", 0.030);
    PrintTimeRow(seconds, "Build Table on the profile, 33 grid points",
                 "generator/build-on-profile/33", 0.5);
    PrintTimeRow(seconds, "Build Table on the device, 33 grid points",
                 "generator/build-on-device/33", 0.5);
    PrintWriteRows(seconds, data, zlib);
    PrintJpegMemoryRows(data, memory, whole);
    PrintWholeProcessRows(whole);
    PrintRule();
}

// Removes our own flag from the command line before Google Benchmark reads it.
bool TakeFlag(int& argc, char** argv, const char* flag) {
    // Starts at 1 to skip the program name. Only the first occurrence is removed, by shifting the
    // later arguments down one place.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], flag) == 0) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace huecast::bench

int main(int argc, char** argv) {
    using namespace huecast::bench;
    // Must run before Initialize, otherwise ReportUnrecognizedArguments would reject the flag and
    // exit.
    const bool skipMemory = TakeFlag(argc, argv, "--no-memory");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::fprintf(stderr, "Writing the profiles and the %d x %d image...\n", kFullWidth,
                 kFullHeight);
    // Writing the files and images happens before registration, because the benchmarks read them.
    const BenchData data;
    RegisterAll(data);
    MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<MemoryResult> memory;
    std::vector<WholeProcessResult> whole;
    // A single try covers both measurements, so if the whole-run measurement fails, the JPEG
    // memory results are still printed.
    try {
        if (!skipMemory) {
            memory = MeasureProcessMemory(data);
            whole = MeasureWholeProcess(data);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Peak memory not measured: %s\n", e.what());
    }
    std::optional<ZlibSizes> zlib;
    // The zlib reference is measured only when the PNG or deflate write produced a median, so
    // filtering out both skips the extra work.
    if (reporter.seconds.count(kWriteCases[1].name) || reporter.seconds.count(kWriteCases[2].name))
        zlib = MeasureZlibSizes(data);
    PrintTable(reporter.seconds, data, memory, whole, zlib);
    benchmark::Shutdown();
    return 0;
}

#include "color/ProcessImage.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <vector>

#include "color/DeviceByteSteps.h"
#include "color/FormulaBytes.h"
#include "color/Formulas.h"
#include "color/Pipelines.h"
#include "common/ParallelFor.h"

namespace huecast {
namespace {

// Why a pixel's result is a function of its own colour alone, which lets ProcessRaster convert
// a colour once for all its pixels, in any order, on any thread:
//
// A pixel starts by loading DevRGB from its colour, so DevRGB carries nothing in. Then every
// register a stage reads has been written earlier for the same pixel:
// - RunA2B. The matrix and input-table stages rewrite DevRGB from DevRGB. The formula stage runs
//   RGBtoXYZ (DevRGB -> XYZVal), then XYZtoLab (XYZVal -> LabVal) in Lab mode, and copies LabVal
//   or XYZVal into PCSVal; the CLUT stage reads DevRGB and writes LabVal and PCSVal. The
//   output-table stage rewrites PCSVal from PCSVal.
// - RunB2A. The matrix and input-table stages and the CLUT's clamp rewrite PCSVal from PCSVal.
//   The formula stage (PCStoRGB) copies PCSVal into LabVal and runs LabtoXYZ in Lab mode, or
//   copies it into XYZVal, then XYZtoRGB (XYZVal -> DevRGB). A 16-bit CLUT reads PCSVal and
//   writes DevRGB. An 8-bit CLUT, or one without grid points, writes nothing: DevRGB stays as
//   RunA2B's matrix and input tables left it, still a function of this pixel's colour. The
//   output-table stage rewrites DevRGB from DevRGB.
// - LabMode, the records and the switches stay the same for the whole run.
// A switched-on A2B CLUT stage in a record without a CLUT writes the same node of zeros for
// every pixel, so no pixel depends on another.
//
// With the A2B CLUT stage reading a table, a narrower key suffices: the node it reads fixes
// LabVal and PCSVal, every later A2B and B2A stage works from PCSVal alone, and the B2A's
// formulas or 16-bit CLUT overwrite DevRGB from it. Only an 8-bit or empty B2A CLUT, which keeps
// DevRGB, breaks the chain. Colours that select one node then share one conversion.
//
// With the B2A's formula stage last (no output tables after it), only the high bytes of
// XYZtoRGB's results are kept, and DeviceByteSteps gives them without the three powers. When,
// in Lab mode, nothing stands between the A2B's formulas and the B2A's (no A2B output tables,
// no B2A matrix or input tables), the B2A's LabtoXYZ undoes the A2B's XYZtoLab to within
// kLabRoundTripSlack wherever LabRoundTripKeepsXYZ says so; the bytes then follow from the A2B's
// XYZ alone unless a step of the byte lies within that slack. With every stage off, FormulaBytes
// holds that shortcut in tables over each channel's 256 values: cheaper than finding a colour
// again, so no pixel is looked up in a memory of colours unless the tables cannot tell.
//
// Which registers a pixel writes depends only on the switches, LabMode and the records, not on
// the colour, so after a run every register holds what the last pixel wrote, or its value from
// before the run, in both ways of running: converting the last pixel once more on the caller's
// registers leaves them exactly as the pixel-by-pixel run does.

// From this many pixels on, the whole-image table repays the memory it touches.
constexpr int64_t kWholeImageTablePixels = int64_t{1} << 20;
constexpr int64_t kRowsPerChunk = 8;

// Set in a stored result, so that a slot or table entry of 0 means "not converted yet".
constexpr uint32_t kKnown = 1u << 24;

// Where a pixel of each channel order keeps its red and its blue byte (green is in the middle).
template <ChannelOrder kOrder>
constexpr int kRed = kOrder == ChannelOrder::kBGR ? 2 : 0;
template <ChannelOrder kOrder>
constexpr int kBlue = 2 - kRed<kOrder>;

// A pixel's colour as one number: red << 16 | green << 8 | blue.
template <ChannelOrder kOrder = ChannelOrder::kBGR>
uint32_t PixelColor(const uint8_t* p) {
    return uint32_t{p[kRed<kOrder>]} << 16 | uint32_t{p[1]} << 8 | p[kBlue<kOrder>];
}

uint16_t Widen(uint32_t v8) {
    return static_cast<uint16_t>((v8 & 0xFF) << 8);
}

// One colour through both pipelines; the result is blue | green << 8 | red << 16 | kKnown.
uint32_t ConvertColor(ColorRegisters& reg, const PipelineSetup& setup,
                      const DeviceCurveTable& curve, uint32_t color) {
    reg.DevRGB = {Widen(color >> 16), Widen(color >> 8), Widen(color)};
    RunA2B(reg, setup.a2b, setup.a2bStages, curve);
    RunB2A(reg, setup.b2a, setup.b2aStages);
    return uint32_t(reg.DevRGB[2] >> 8) | uint32_t(reg.DevRGB[1] >> 8) << 8 |
           uint32_t(reg.DevRGB[0] >> 8) << 16 | kKnown;
}

bool ResultFollowsA2BNode(const PipelineSetup& setup) {
    return setup.a2bStages.clut && setup.a2b.gridPoints > 0 &&
           (!setup.b2aStages.clut || setup.b2a.HasSixteenBitClut());
}

bool ResultIsFormulaBytes(const PipelineSetup& setup) {
    return !setup.b2aStages.clut && !setup.b2aStages.outTable;
}

bool EveryStageOff(const PipelineSetup& setup) {
    return setup.a2bStages == StageSwitches{} && setup.b2aStages == StageSwitches{};
}

bool ResultIsLabRoundTrip(const PipelineSetup& setup, bool labMode) {
    const StageSwitches a2b = setup.a2bStages, b2a = setup.b2aStages;
    // An mAB's matrix and M curves come after its CLUT, so they follow the formulas too.
    return labMode && !a2b.clut && !a2b.outTable && !b2a.matrix && !b2a.inTable && !b2a.clut &&
           !b2a.outTable && !setup.a2b.HasTagElements();
}

// Converts the colours of one run, sharing the work behind the A2B CLUT between colours that
// select the same node. Safe to call from several threads, each with registers of its own.
class RunConverter {
  public:
    RunConverter(const PipelineSetup& setup, bool labMode)
        : setup_(setup),
          curve_(MakeDeviceCurveTable()),
          labRoundTrip_(ResultIsLabRoundTrip(setup, labMode)) {
        const size_t g = static_cast<size_t>(setup.a2b.gridPoints);
        if (ResultFollowsA2BNode(setup))
            nodeResults_.assign(g * g * g, 0);
        if (ResultIsFormulaBytes(setup))
            byteSteps_.emplace(kPCSGamma);
        if (EveryStageOff(setup))
            formulaBytes_.emplace(labMode);
    }

    uint32_t operator()(ColorRegisters& reg, uint32_t color) {
        if (nodeResults_.empty())
            return Convert(reg, color);
        reg.DevRGB = {Widen(color >> 16), Widen(color >> 8), Widen(color)};
        RunA2BDeviceStages(reg, setup_.a2b, setup_.a2bStages);
        std::atomic_ref<uint32_t> slot(
            nodeResults_[static_cast<size_t>(A2BClutNode(reg, setup_.a2b))]);
        uint32_t result = slot.load(std::memory_order_relaxed);
        if (result == 0) {
            result = Convert(reg, color);
            slot.store(result, std::memory_order_relaxed);
        }
        return result;
    }

    // Tables that give most colours' bytes outright when every stage is off; null otherwise.
    const FormulaBytes* formulaBytes() const { return formulaBytes_ ? &*formulaBytes_ : nullptr; }

  private:
    uint32_t Convert(ColorRegisters& reg, uint32_t color) const {
        if (labRoundTrip_) {
            const uint32_t result = ConvertThroughLabRoundTrip(reg, color);
            if (result != 0)
                return result;
        }
        if (!byteSteps_)
            return ConvertColor(reg, setup_, curve_, color);
        reg.DevRGB = {Widen(color >> 16), Widen(color >> 8), Widen(color)};
        RunA2B(reg, setup_.a2b, setup_.a2bStages, curve_);
        RunB2APcsStages(reg, setup_.b2a, setup_.b2aStages);
        PCStoXYZ(reg);
        const std::array<double, 3> linear = LinearRGBOf(reg.XYZVal);
        const DeviceByteSteps& bytes = *byteSteps_;
        return uint32_t{bytes(linear[2])} | uint32_t{bytes(linear[1])} << 8 |
               uint32_t{bytes(linear[0])} << 16 | kKnown;
    }

    // The bytes from the A2B's XYZ, or 0 where that cannot tell them.
    uint32_t ConvertThroughLabRoundTrip(ColorRegisters& reg, uint32_t color) const {
        reg.DevRGB = {Widen(color >> 16), Widen(color >> 8), Widen(color)};
        RunA2BDeviceStages(reg, setup_.a2b, setup_.a2bStages);
        RGBtoXYZ(reg, curve_);
        if (!LabRoundTripKeepsXYZ(reg.XYZVal))
            return 0;
        const std::array<double, 3> linear = LinearRGBOf(reg.XYZVal);
        const DeviceByteSteps& bytes = *byteSteps_;
        const int red = bytes.ByteWithin(linear[0], kLabRoundTripSlack);
        const int green = bytes.ByteWithin(linear[1], kLabRoundTripSlack);
        const int blue = bytes.ByteWithin(linear[2], kLabRoundTripSlack);
        if (red < 0 || green < 0 || blue < 0)
            return 0;
        return uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16 | kKnown;
    }

    const PipelineSetup& setup_;
    const DeviceCurveTable curve_;
    const bool labRoundTrip_;
    std::vector<uint32_t> nodeResults_;  // by A2BClutNode; 0 until converted
    std::optional<DeviceByteSteps> byteSteps_;
    std::optional<FormulaBytes> formulaBytes_;  // every stage off
};

template <ChannelOrder kOrder>
void StorePixel(uint8_t* out, uint32_t result) {
    out[kBlue<kOrder>] = static_cast<uint8_t>(result);
    out[1] = static_cast<uint8_t>(result >> 8);
    out[kRed<kOrder>] = static_cast<uint8_t>(result >> 16);
}

// A thread's memory of the colours it converted last: direct-mapped, so a lookup is one read.
class RecentColors {
  public:
    RecentColors() : slots_(kSlots, 0) {}

    template <typename Convert>
    uint32_t Find(uint32_t color, Convert&& convert) {
        uint64_t& slot = slots_[(color * 0x9E3779B1u) >> (32 - kBits)];
        const uint64_t key = uint64_t{color | kKnown} << 32;
        if ((slot & ~uint64_t{0xFFFFFFFF}) != key)
            slot = key | convert(color);
        return static_cast<uint32_t>(slot);
    }

  private:
    static constexpr int kBits = 14;
    static constexpr size_t kSlots = size_t{1} << kBits;
    std::vector<uint64_t> slots_;
};

// One result per 24-bit colour, 0 until converted. calloc leaves a table this large to fresh
// zero pages of the system, so memory is only spent where colours of the image fall.
//
// The slots are in Morton order (the bits of red, green and blue interleaved), so colours close
// to each other in all three channels sit close in memory: the noisy colours of a stretch of
// pixels then share a few kilobytes of the table instead of lines megabytes apart.
constexpr std::array<uint32_t, 256> SpreadBits(int shift) {
    std::array<uint32_t, 256> spread{};
    for (uint32_t v = 0; v < 256; ++v)
        for (int bit = 0; bit < 8; ++bit)
            spread[v] |= ((v >> bit) & 1u) << (3 * bit + shift);
    return spread;
}
constexpr std::array<uint32_t, 256> kRedBits = SpreadBits(2), kGreenBits = SpreadBits(1),
                                    kBlueBits = SpreadBits(0);

template <ChannelOrder kOrder>
uint32_t MortonSlot(const uint8_t* p) {
    return kRedBits[p[kRed<kOrder>]] | kGreenBits[p[1]] | kBlueBits[p[kBlue<kOrder>]];
}

struct FreeWithFree {
    void operator()(uint32_t* p) const { std::free(p); }
};
std::unique_ptr<uint32_t[], FreeWithFree> MakeColorTable() {
    auto* table = static_cast<uint32_t*>(std::calloc(size_t{1} << 24, sizeof(uint32_t)));
    if (table == nullptr)
        throw std::bad_alloc();
    return std::unique_ptr<uint32_t[], FreeWithFree>(table);
}

// What one run keeps from band to band: the converter with its per-node results, each
// thread's registers and recent colours or the shared table, and the colour of the image's last
// pixel, which ends the run once more on the caller's registers.
struct RunState {
    RunState(const ColorRegisters& start, const PipelineSetup& runSetup, ColorSharing runSharing)
        : setup(runSetup),
          converter(setup, start.LabMode),
          sharing(runSharing),
          workers(HardwareWorkers()),
          regs(static_cast<size_t>(workers), start) {
        if (sharing == ColorSharing::kWholeImageTable && !converter.formulaBytes())
            table = MakeColorTable();
        else
            recent.resize(static_cast<size_t>(workers));
    }

    const PipelineSetup setup;
    RunConverter converter;  // refers to `setup`
    const ColorSharing sharing;
    const int workers;
    std::vector<ColorRegisters> regs;                 // one per thread
    std::vector<RecentColors> recent;                 // kRecentColors: one per thread
    std::unique_ptr<uint32_t[], FreeWithFree> table;  // kWholeImageTable
    std::optional<uint32_t> lastColor;
};

// With `kTablesFirst` (every stage off) the converter's formula tables give most pixels' bytes
// faster than the memory of colours could find them; the rest go through the memory.
template <ChannelOrder kOrder, bool kTablesFirst>
void ConvertRowsWithRecentColors(RunState& run, const Raster& input, Raster& output, int y0,
                                 int y1) {
    const FormulaBytes* bytes = run.converter.formulaBytes();
    ParallelFor(y1 - y0, kRowsPerChunk, run.workers, [&](int64_t begin, int64_t end, int worker) {
        RecentColors& memory = run.recent[static_cast<size_t>(worker)];
        ColorRegisters& reg = run.regs[static_cast<size_t>(worker)];
        auto convert = [&](uint32_t color) { return run.converter(reg, color); };
        for (int y = y0 + static_cast<int>(begin); y < y0 + end; ++y) {
            const uint8_t* in = input.row(y);
            uint8_t* out = output.row(y);
            for (int x = 0; x < input.width; ++x, in += 3, out += 3) {
                if constexpr (kTablesFirst) {
                    const int32_t result = (*bytes)(in[kRed<kOrder>], in[1], in[kBlue<kOrder>]);
                    if (result >= 0) {
                        StorePixel<kOrder>(out, static_cast<uint32_t>(result));
                        continue;
                    }
                }
                StorePixel<kOrder>(out, memory.Find(PixelColor<kOrder>(in), convert));
            }
        }
    });
}

// Threads that meet a colour at the same time may both convert it; they store the same value.
template <ChannelOrder kOrder>
void ConvertRowsWithWholeImageTable(RunState& run, const Raster& input, Raster& output, int y0,
                                    int y1) {
    uint32_t* results = run.table.get();
    ParallelFor(y1 - y0, kRowsPerChunk, run.workers, [&](int64_t begin, int64_t end, int worker) {
        ColorRegisters& reg = run.regs[static_cast<size_t>(worker)];
        for (int y = y0 + static_cast<int>(begin); y < y0 + end; ++y) {
            const uint8_t* in = input.row(y);
            uint8_t* out = output.row(y);
            for (int x = 0; x < input.width; ++x, in += 3, out += 3) {
                std::atomic_ref<uint32_t> slot(results[MortonSlot<kOrder>(in)]);
                uint32_t result = slot.load(std::memory_order_relaxed);
                if (result == 0) {
                    result = run.converter(reg, PixelColor<kOrder>(in));
                    slot.store(result, std::memory_order_relaxed);
                }
                StorePixel<kOrder>(out, result);
            }
        }
    });
}

template <ChannelOrder kOrder>
void ConvertRowsInOrder(RunState& run, const Raster& input, Raster& output, int y0, int y1) {
    if (run.converter.formulaBytes())
        ConvertRowsWithRecentColors<kOrder, true>(run, input, output, y0, y1);
    else if (run.sharing == ColorSharing::kWholeImageTable)
        ConvertRowsWithWholeImageTable<kOrder>(run, input, output, y0, y1);
    else
        ConvertRowsWithRecentColors<kOrder, false>(run, input, output, y0, y1);
}

void ConvertRows(RunState& run, const Raster& input, Raster& output, int y0, int y1,
                 ChannelOrder order = ChannelOrder::kBGR) {
    if (order == ChannelOrder::kRGB)
        ConvertRowsInOrder<ChannelOrder::kRGB>(run, input, output, y0, y1);
    else
        ConvertRowsInOrder<ChannelOrder::kBGR>(run, input, output, y0, y1);
}

ColorSharing SharingFor(int64_t pixels) {
    return pixels >= kWholeImageTablePixels ? ColorSharing::kWholeImageTable
                                            : ColorSharing::kRecentColors;
}

// Pixel by pixel from `input` into `output` of the same size, which may be the same raster.
void ConvertEachPixel(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                      Raster& output) {
    for (int y = 0; y < input.height; ++y) {
        const uint8_t* in = input.row(y);
        uint8_t* out = output.row(y);
        for (int x = 0; x < input.width; ++x, in += 3, out += 3) {
            reg.DevRGB = {static_cast<uint16_t>(in[2] << 8), static_cast<uint16_t>(in[1] << 8),
                          static_cast<uint16_t>(in[0] << 8)};
            RunA2B(reg, setup.a2b, setup.a2bStages);
            RunB2A(reg, setup.b2a, setup.b2aStages);
            out[0] = static_cast<uint8_t>(reg.DevRGB[2] >> 8);
            out[1] = static_cast<uint8_t>(reg.DevRGB[1] >> 8);
            out[2] = static_cast<uint8_t>(reg.DevRGB[0] >> 8);
        }
    }
}

}  // namespace

void ProcessRaster(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                   Raster& output) {
    ProcessRaster(reg, setup, input, output, SharingFor(int64_t{input.width} * input.height));
}

void ProcessRaster(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                   Raster& output, ColorSharing sharing) {
    if (input.empty())
        return;
    // Every byte is written below, so a raster of the right size needs no black fill first.
    if (&output != &input && (output.width != input.width || output.height != input.height ||
                              output.bytes.size() != input.bytes.size()))
        output.Reset(input.width, input.height, 0);
    const uint32_t lastColor = PixelColor(input.row(input.height - 1) + 3 * (input.width - 1));
    RunState run(reg, setup, sharing);
    ConvertRows(run, input, output, 0, input.height);
    ConvertColor(reg, setup, MakeDeviceCurveTable(), lastColor);
}

struct RasterConverter::Run : RunState {
    Run(const ColorRegisters& start, const PipelineSetup& setup, ColorSharing sharing, int width,
        int height)
        : RunState(start, setup, sharing), imageWidth(width), imageHeight(height) {}
    const int imageWidth, imageHeight;
};

RasterConverter::RasterConverter(const ColorRegisters& start, const PipelineSetup& setup,
                                 int imageWidth, int imageHeight)
    : RasterConverter(start, setup, imageWidth, imageHeight,
                      SharingFor(int64_t{imageWidth} * imageHeight)) {}

RasterConverter::RasterConverter(const ColorRegisters& start, const PipelineSetup& setup,
                                 int imageWidth, int imageHeight, ColorSharing sharing)
    : run_(std::make_unique<Run>(start, setup, sharing, imageWidth, imageHeight)) {}

RasterConverter::~RasterConverter() = default;

void RasterConverter::ConvertBand(Raster& band, int rows, int imageRow, ChannelOrder order) {
    if (band.width != run_->imageWidth || rows < 0 || rows > band.height || imageRow < 0 ||
        rows > run_->imageHeight - imageRow)
        throw std::invalid_argument("RasterConverter: the band does not fit the image");
    if (rows == 0 || band.width <= 0)
        return;
    // Kept before the band is overwritten: the whole-image run ends with this colour.
    if (imageRow + rows == run_->imageHeight)
        run_->lastColor =
            order == ChannelOrder::kRGB
                ? PixelColor<ChannelOrder::kRGB>(band.row(rows - 1) + 3 * (band.width - 1))
                : PixelColor(band.row(rows - 1) + 3 * (band.width - 1));
    ConvertRows(*run_, band, band, 0, rows, order);
}

void RasterConverter::Finish(ColorRegisters& reg) const {
    if (run_->lastColor)
        ConvertColor(reg, run_->setup, MakeDeviceCurveTable(), *run_->lastColor);
}

void ProcessRasterPixelByPixel(ColorRegisters& reg, const PipelineSetup& setup, const Raster& input,
                               Raster& output) {
    if (input.empty())
        return;
    output.Reset(input.width, input.height, 0);
    ConvertEachPixel(reg, setup, input, output);
}

}  // namespace huecast

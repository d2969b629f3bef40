#include "clutgen/ClutBases.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "color/StageWarnings.h"
#include "common/ParallelFor.h"
#include "common/Rounding.h"

namespace huecast {
namespace {

constexpr double kPi = std::numbers::pi;

// A 1-D table of the record (entries on 0..full) as Little CMS interpolates it, and its
// inverse. Both work on 0..1.
struct Curve {
    const LutTable* table;
    int entries;
    double full;

    double At(double u) const {
        if (entries < 2)
            return u;
        const double x = std::clamp(u, 0.0, 1.0) * (entries - 1);
        const int e = std::min(static_cast<int>(x), entries - 2);
        const double t = x - e;
        return ((*table)[e] * (1 - t) + (*table)[e + 1] * t) / full;
    }

    // The u whose value is y: the first crossing of a rising or falling table; where the
    // table never reaches y, the end nearest to it.
    double Inverse(double y) const {
        if (entries < 2)
            return std::clamp(y, 0.0, 1.0);
        const double v = y * full;
        double bestU = 0, bestGap = 1e300;
        for (int e = 0; e + 1 < entries; ++e) {
            const double a = (*table)[e], b = (*table)[e + 1];
            if ((v >= a && v <= b) || (v <= a && v >= b)) {
                const double t = a == b ? 0.5 : (v - a) / (b - a);
                return (e + t) / (entries - 1);
            }
            for (int end : {e, e + 1}) {
                const double gap = std::abs((*table)[end] - v);
                if (gap < bestGap)
                    bestGap = gap, bestU = static_cast<double>(end) / (entries - 1);
            }
        }
        return bestU;
    }
};

Curve InCurve(const LutRecord& r, int ch) {
    return {&r.inTable[ch], r.inEntries, r.FullScale()};
}
Curve OutCurve(const LutRecord& r, int ch) {
    return {&r.outTable[ch], r.outEntries, r.FullScale()};
}

// The PCS colour a B2A tag's input value u (0..1 per channel) stands for, as Lab: the v2 Lab
// encoding of lut16, the 8-bit one of lut8, XYZ in 1.15 fixed point where the PCS is XYZ.
Lab PcsOfInput(const std::array<double, 3>& u, LabEncoding encoding, bool xyz) {
    if (xyz) {
        const cmsCIEXYZ value{u[0] * 65535 / 32768, u[1] * 65535 / 32768, u[2] * 65535 / 32768};
        cmsCIELab lab;
        cmsXYZ2Lab(cmsD50_XYZ(), &lab, &value);
        return {lab.L, lab.a, lab.b};
    }
    if (encoding == LabEncoding::kLegacySixteenBit)
        return {u[0] * 65535 / 652.80, u[1] * 65535 / 256 - 128, u[2] * 65535 / 256 - 128};
    return {u[0] * 100, u[1] * 255 - 128, u[2] * 255 - 128};
}

// The inverse: the tag's input value for a Lab colour.
std::array<double, 3> InputOfPcs(const Lab& lab, LabEncoding encoding, bool xyz) {
    if (xyz) {
        const cmsCIELab value{lab[0], lab[1], lab[2]};
        cmsCIEXYZ x;
        cmsLab2XYZ(cmsD50_XYZ(), &x, &value);
        return {x.X * 32768 / 65535, x.Y * 32768 / 65535, x.Z * 32768 / 65535};
    }
    if (encoding == LabEncoding::kLegacySixteenBit)
        return {lab[0] * 652.80 / 65535, (lab[1] + 128) * 256 / 65535,
                (lab[2] + 128) * 256 / 65535};
    return {lab[0] / 100, (lab[1] + 128) / 255, (lab[2] + 128) / 255};
}

// The tag's matrix, applied before the input tables as Little CMS applies it (the identity
// where the tag has none), and its inverse.
using Matrix = std::array<std::array<double, 3>, 3>;

Matrix MatrixOf(const LutRecord& r) {
    Matrix m{};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            m[k][j] = r.matrix[j][k];  // e(k, j), kept transposed
    return m;
}

double Determinant(const Matrix& m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// m x = g by Cramer's rule; nothing when m is singular or not finite.
std::optional<std::array<double, 3>> Solve(const Matrix& m, const std::array<double, 3>& g) {
    const double det = Determinant(m);
    if (!std::isfinite(det) || std::abs(det) < 1e-300)
        return std::nullopt;
    std::array<double, 3> x{};
    for (int c = 0; c < 3; ++c) {
        Matrix replaced = m;
        for (int r = 0; r < 3; ++r)
            replaced[r][c] = g[r];
        x[c] = Determinant(replaced) / det;
        if (!std::isfinite(x[c]))
            return std::nullopt;
    }
    return x;
}

std::optional<Matrix> Inverse(const Matrix& m) {
    const double det = Determinant(m);
    if (!std::isfinite(det) || std::abs(det) < 1e-12)
        return std::nullopt;
    Matrix inv{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
            inv[r][c] = (m[r1][c1] * m[r2][c2] - m[r1][c2] * m[r2][c1]) / det;
        }
    return inv;
}

std::array<double, 3> Apply(const Matrix& m, const std::array<double, 3>& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

bool IsIdentity(const Matrix& m) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (m[r][c] != (r == c ? 1.0 : 0.0))
                return false;
    return true;
}

// How a colour reaches the B2A CLUT: the tag's input encoding, its matrix, its input tables.
struct B2AInput {
    const LutRecord& b2a;
    bool xyz;
    Matrix matrix, inverse;
    bool withMatrix;

    B2AInput(const LutRecord& record, bool xyzPcs)
        : b2a(record),
          xyz(xyzPcs),
          matrix(MatrixOf(record)),
          inverse(),
          withMatrix(!IsIdentity(matrix)) {
        const auto inv = Inverse(matrix);
        if (!inv)
            withMatrix = false;
        else
            inverse = *inv;
    }

    // The CLUT grid position (0..1 per input) that `lab` is looked up at.
    std::array<double, 3> Position(const Lab& lab) const {
        std::array<double, 3> u = InputOfPcs(lab, b2a.PcsEncoding(), xyz);
        if (withMatrix)
            u = Apply(matrix, u);
        for (int ch = 0; ch < 3; ++ch)
            u[ch] = InCurve(b2a, ch).At(std::clamp(u[ch], 0.0, 1.0));
        return u;
    }

    // The Lab colour that CLUT node (i, j, k) of an n-point grid is looked up for.
    Lab NodeLab(int n, int i, int j, int k) const {
        const std::array<int, 3> index = {i, j, k};
        std::array<double, 3> u{};
        for (int ch = 0; ch < 3; ++ch)
            u[ch] = InCurve(b2a, ch).Inverse(static_cast<double>(index[ch]) / (n - 1));
        if (withMatrix)
            u = Apply(inverse, u);
        return PcsOfInput(u, b2a.PcsEncoding(), xyz);
    }
};

// The CLUT's outputs at a grid position, interpolated trilinearly, as Little CMS interpolates a
// B2A table fed with Lab; on the CLUT's own scale (0..65535 or 0..255).
std::array<double, 3> ClutAt(const LutRecord& r, const std::array<double, 3>& position) {
    const int n = r.gridPoints;
    int base[3];
    double t[3];
    for (int d = 0; d < 3; ++d) {
        const double x = std::clamp(position[d], 0.0, 1.0) * (n - 1);
        base[d] = std::min(static_cast<int>(x), n - 2);
        t[d] = x - base[d];
    }
    std::array<double, 3> out{};
    for (int corner = 0; corner < 8; ++corner) {
        const int di = corner & 1, dj = (corner >> 1) & 1, dk = (corner >> 2) & 1;
        const double w = (di ? t[0] : 1 - t[0]) * (dj ? t[1] : 1 - t[1]) * (dk ? t[2] : 1 - t[2]);
        if (w == 0)
            continue;
        for (int ch = 0; ch < 3; ++ch)
            out[ch] += w * r.clut[ch][base[2] + dk][base[1] + dj][base[0] + di];
    }
    return out;
}

// The CLUT output that the tag's output tables turn into `device`.
std::array<uint16_t, 3> NodeFor(const LutRecord& b2a, const Device& device) {
    const double full = b2a.FullScale();
    std::array<uint16_t, 3> node{};
    for (int ch = 0; ch < 3; ++ch)
        node[ch] = static_cast<uint16_t>(
            std::lround(std::clamp(OutCurve(b2a, ch).Inverse(device[ch]), 0.0, 1.0) * full));
    return node;
}

double Distance2(const Lab& x, const Lab& y) {
    return (x[0] - y[0]) * (x[0] - y[0]) + (x[1] - y[1]) * (x[1] - y[1]) +
           (x[2] - y[2]) * (x[2] - y[2]);
}

// The device's colours on a coarse lattice: where each inversion starts, from the sample
// nearest its target, so that no node inherits a neighbour's failure.
struct DeviceSamples {
    static constexpr int kSteps = 13;
    std::vector<Device> device;
    std::vector<Lab> lab;

    explicit DeviceSamples(const TagPipelines& tags) {
        for (int r = 0; r < kSteps; ++r)
            for (int g = 0; g < kSteps; ++g)
                for (int b = 0; b < kSteps; ++b)
                    device.push_back({r / (kSteps - 1.0), g / (kSteps - 1.0), b / (kSteps - 1.0)});
        lab.resize(device.size());
        tags.ToLab(device.data(), lab.data(), device.size());
    }

    Device Nearest(const Lab& target) const {
        size_t best = 0;
        double bestD = 1e300;
        for (size_t s = 0; s < lab.size(); ++s) {
            const double d = Distance2(lab[s], target);
            if (d < bestD)
                bestD = d, best = s;
        }
        return device[best];
    }
};

// A2B0 near device colour `d`: its colour there and its Jacobian J[row: L, a, b][column:
// channel], by forward differences of `h` (backward at the top of the range), in one call.
struct LinearModel {
    Lab at;
    Matrix jacobian;
};

LinearModel Linearise(const TagPipelines& tags, const Device& d, double h) {
    std::array<Device, 4> probe;
    std::array<Lab, 4> at;
    probe[0] = d;
    for (int c = 0; c < 3; ++c) {
        probe[c + 1] = d;
        probe[c + 1][c] = d[c] + (d[c] + h <= 1 ? h : -h);
    }
    tags.ToLab(probe.data(), at.data(), 4);
    LinearModel model{at[0], {}};
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            model.jacobian[row][c] = (at[c + 1][row] - at[0][row]) / (probe[c + 1][c] - d[c]);
    return model;
}

// The normal equations of a step towards `target`: J^T J and -J^T (A2B0(d) - target).
std::pair<Matrix, std::array<double, 3>> NormalEquations(const LinearModel& model,
                                                         const Lab& target) {
    const Matrix& J = model.jacobian;
    const double f[3] = {model.at[0] - target[0], model.at[1] - target[1], model.at[2] - target[2]};
    Matrix A{};
    std::array<double, 3> g{};
    for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k)
            g[r] -= J[k][r] * f[k];
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                A[r][c] += J[k][r] * J[k][c];
    }
    return {A, g};
}

// The device colour whose A2B0 colour lies nearest `target` (CIE76), within the device's
// range: damped Gauss-Newton with the steps kept inside the unit cube. Inside the gamut that is
// the exact inverse; outside, the nearest colour the device makes, which moves continuously
// with the target.
Device Invert(const TagPipelines& tags, const DeviceSamples& samples, const Lab& target,
              bool& inGamut) {
    Device d = samples.Nearest(target);
    double lambda = 1e-3;
    const auto residual = [&](const Lab& lab) { return Distance2(lab, target); };
    for (int iteration = 0; iteration < 30; ++iteration) {
        const LinearModel model = Linearise(tags, d, 1e-4);
        const double err = residual(model.at);
        if (err < 1e-8)
            break;
        const auto [A, g] = NormalEquations(model, target);
        bool improved = false;
        for (int attempt = 0; attempt < 8 && !improved; ++attempt) {
            Matrix damped = A;  // (J^T J + lambda diag) delta = -J^T f
            for (int r = 0; r < 3; ++r)
                damped[r][r] = A[r][r] + lambda * (A[r][r] + 1e-9);
            const auto step = Solve(damped, g);
            if (!step) {
                lambda *= 10;
                continue;
            }
            Device next = d;
            for (int c = 0; c < 3; ++c)
                next[c] = std::clamp(d[c] + (*step)[c], 0.0, 1.0);
            if (residual(tags.ToLab(next)) < err) {
                d = next;
                lambda = std::max(lambda / 4, 1e-7);
                improved = true;
            } else {
                lambda *= 8;
            }
        }
        if (!improved)
            break;
    }
    inGamut = residual(tags.ToLab(d)) < 0.25 * 0.25;
    if (inGamut)
        return d;
    // Outside the gamut the nearest colour alone would bend the table at the gamut's edge, and
    // colours inside it near the edge would be interpolated from that bend. Half a step of the
    // linear model past the edge, clamped to the device's range, keeps the table straighter there
    // (on an ArgyllCMS printer: round trip mean 0.64 -> 0.58, max 2.95 -> 2.85; a whole step
    // overshoots, max 4.12).
    auto [A, g] = NormalEquations(Linearise(tags, d, 1e-3), target);
    const double trace = A[0][0] + A[1][1] + A[2][2];
    for (int r = 0; r < 3; ++r)
        A[r][r] += 1e-4 * trace + 1e-12;
    const auto step = Solve(A, g);
    if (!step)
        return d;
    Device further = d;
    for (int c = 0; c < 3; ++c)
        further[c] = std::clamp(d[c] + 0.5 * (*step)[c], 0.0, 1.0);
    return further;
}

}  // namespace

std::optional<BuildBase> ParseBuildBase(std::string_view word) {
    if (word == "formulas")
        return BuildBase::kFormulas;
    if (word == "profile")
        return BuildBase::kProfile;
    if (word == "device")
        return BuildBase::kDevice;
    return std::nullopt;
}

std::string_view BuildBaseName(BuildBase base) {
    switch (base) {
        case BuildBase::kFormulas:
            return "formulas";
        case BuildBase::kProfile:
            return "profile";
        case BuildBase::kDevice:
            return "device";
    }
    return "";
}

std::string_view BuildBaseMeaning(BuildBase base) {
    switch (base) {
        case BuildBase::kFormulas:
            return "formulas: a new table from closed-form RGB, ignores the device";
        case BuildBase::kProfile:
            return "profile: the loaded B2A table with the corrections applied, gamma unused";
        case BuildBase::kDevice:
            return "device: the A2B table inverted, colours it cannot reach mapped to the gamut's "
                   "edge";
    }
    return "";
}

Lab B2ANodeLab(const LutRecord& b2a, bool xyzPcs, int i, int j, int k) {
    return B2AInput(b2a, xyzPcs).NodeLab(b2a.gridPoints, i, j, k);
}

Lab WarpLab(const GeneratorSettings& s, const HueTables& tables, const Lab& lab) {
    double L = lab[0];
    const double Lt = std::clamp(L, 0.0, 100.0);
    const double tA = RoundHalfEvenReal((s.SpintrimHiA * Lt + s.SpintrimLowA * (100 - Lt)) / 100);
    const double tB = RoundHalfEvenReal((s.SpintrimHiB * Lt + s.SpintrimLowB * (100 - Lt)) / 100);
    const double a = lab[1] + tA, b = lab[2] + tB;
    const double C = std::hypot(a, b);
    if (C == 0)
        return {L, a, b};
    double theta = std::atan2(a, b);  // from +b towards +a, as the hue centres are laid out
    if (theta < 0)
        theta += 2 * kPi;
    double h = theta / (2 * kPi);
    if (h >= 1)
        h = 0;
    L = L * (1 - (1 - HueLum(tables, h)) * std::min(C, 100.0) / 100);
    const double sat = s.SpinSat * HueSat(tables, h) / 100;
    const double h2 = h + HueShift(tables, h) / 10;
    return {L, std::sin(2 * kPi * h2) * C * sat, std::cos(2 * kPi * h2) * C * sat};
}

std::optional<std::string> BuildB2AClutOnBase(BuildBase base, const std::vector<uint8_t>& profile,
                                              ProfileStore& store,
                                              const GeneratorSettings& settings,
                                              const HueTables& tables, MessageSink& messages) {
    LutRecord& b2a = store.b2a;
    const std::string name = std::string(BuildBaseName(base));
    if (const std::string why = WhyRecordIsEmpty(store, store.B2ATag()); !why.empty()) {
        messages.ShowMessage(why + ": nothing to build on the " + name);
        return std::nullopt;
    }
    if (b2a.HasTagElements()) {
        messages.ShowMessage(store.B2ATag() +
                             " is a lutBtoA (mBA) tag: Build Table does not "
                             "write its CLUT yet");
        return std::nullopt;
    }
    if (base == BuildBase::kDevice) {
        if (const std::string why = WhyRecordIsEmpty(store, store.A2BTag()); !why.empty()) {
            messages.ShowMessage(why + ": nothing to build on the device");
            return std::nullopt;
        }
    }
    const int n = std::clamp(b2a.gridPoints, 0, kGridCapacity);
    if (n < 2) {
        messages.ShowMessage(store.B2ATag() + " has " + std::to_string(n) +
                             " grid points: nothing to build on the " + name);
        return std::nullopt;
    }
    std::optional<TagPipelines> tags;
    try {
        tags.emplace(profile, 0, "Build Table on the " + name);
    } catch (const EngineError& e) {
        messages.ShowMessage(e.what());
        return std::nullopt;
    }
    const B2AInput input(b2a, tags->XyzPcs());
    std::optional<DeviceSamples> samples;
    if (base == BuildBase::kDevice)
        samples.emplace(*tags);
    const double full = b2a.FullScale();

    // Each node depends only on its indices and the tables as loaded, so the cores share the b
    // planes out and the record is written once every node is done. The profile base samples
    // the loaded CLUT at the warped colour's grid position: new(Lab) = old(W(Lab)) before the
    // output tables, which stay, so an untouched build gives every node back exactly.
    std::vector<std::array<uint16_t, 3>> nodes(static_cast<size_t>(n) * n * n);
    std::vector<int> outside(static_cast<size_t>(HardwareWorkers()) + 1, 0);
    ParallelFor(n, 1, HardwareWorkers(), [&](int64_t kBegin, int64_t kEnd, int worker) {
        for (int k = static_cast<int>(kBegin); k < kEnd; ++k)
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const Lab wanted = WarpLab(settings, tables, input.NodeLab(n, i, j, k));
                    std::array<uint16_t, 3> node{};
                    if (base == BuildBase::kProfile) {
                        const std::array<double, 3> value = ClutAt(b2a, input.Position(wanted));
                        for (int ch = 0; ch < 3; ++ch)
                            node[ch] = static_cast<uint16_t>(
                                std::lround(std::clamp(value[ch], 0.0, full)));
                    } else {
                        bool inGamut = true;
                        node = NodeFor(b2a, Invert(*tags, *samples, wanted, inGamut));
                        if (!inGamut)
                            ++outside[static_cast<size_t>(worker)];
                    }
                    nodes[(static_cast<size_t>(k) * n + j) * n + i] = node;
                }
    });
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < 3; ++ch)
                    b2a.clut[ch][k][j][i] = nodes[(static_cast<size_t>(k) * n + j) * n + i][ch];
    const std::string grid = std::to_string(n) + "^3 nodes";
    if (base == BuildBase::kProfile)
        return store.B2ATag() + " CLUT rebuilt from the profile's own table: " + grid;
    int mapped = 0;
    for (int count : outside)
        mapped += count;
    return store.B2ATag() + " CLUT rebuilt from the device (" + store.A2BTag() +
           " inverted): " + grid + ", " + std::to_string(mapped) +
           " outside the gamut mapped to its edge";
}

}  // namespace huecast

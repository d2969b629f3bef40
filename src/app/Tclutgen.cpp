/*
 * Edits the CLUT generator settings in context_.workspace.generator through spin edits, redraws
 * three previews when a change settles, and builds a B2A table on the base chosen in Buildon. On a
 * refresh, SettingsFromSpins copies the spins into the workspace. RefreshGenerator then checks
 * gamma, draws the gray balance, derives hueTables, draws the saturation and hue previews, and
 * proofs a copy of the profile. Load Settings runs the other way: file to workspace, workspace to
 * spins, then a refresh. While the spins are filled, loading_ keeps their change signals from
 * refreshing, and refreshing_ stops a refresh from starting inside another. Build Table writes
 * into the profile itself and hands the table it replaced to the main window's edit history.
 */
#include "app/Tclutgen.h"

#include <QGroupBox>
#include <QLabel>
#include <QScopedValueRollback>

#include "app/BusyCursor.h"
#include "app/CommandGuard.h"
#include "app/Tcm.h"
#include "app/Tproof.h"
#include "app/Ttextform.h"
#include "clutgen/ClutBases.h"
#include "clutgen/ClutBuilder.h"
#include "clutgen/Previews.h"
#include "clutgen/SettingsFile.h"
#include "common/Messages.h"
#include "report/RoundTrip.h"

namespace huecast::app {
namespace {

// Left edge shared by the hue previews, the hue name labels and the per-hue spin columns.
constexpr int kPreviewLeft = 8;
constexpr int kSpinWidth = 60;
constexpr int kSpinHeight = 22;

// Each array is indexed by hue m. Entry m of the captions, of the spin object names and of the
// settings' hueSat, hueLum and hueShift arrays all describe the same hue, so the order must match
// in every array.
const std::array<const char*, kHueCount> kHueNames = {"Yellow", "Red",  "Magenta",
                                                      "Blue",   "Cyan", "Green"};
const std::array<const char*, kHueCount> kSatNames = {"Spinysat", "Spinrsat", "Spinmsat",
                                                      "Spinbsat", "Spincsat", "Spingsat"};
const std::array<const char*, kHueCount> kLumNames = {"Spinylum", "Spinrlum", "Spinmlum",
                                                      "Spinblum", "Spinclum", "Spinglum"};
const std::array<const char*, kHueCount> kShiftNames = {"SpinYshift", "SpinRshift", "SpinMshift",
                                                        "SpinBshift", "SpinCshift", "SpinGshift"};

// Each hue column starts where the previews centre that hue.
int HueColumn(int m) {
    // The multiplication comes before the integer division, so columns spread evenly across the
    // preview. For example, with a width of 600 and 6 hues, m = 2 gives 8 + 1200 / 6 = 208.
    return kPreviewLeft + kHuePreviewWidth * m / kHueCount;
}

// The label is owned by parent. adjustSize fits it to its text, so callers give only its top-left
// corner.
QLabel* AddLabel(QWidget* parent, const char* text, int x, int y) {
    auto* label = new QLabel(text, parent);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// Gamma*100 divides every preview and the builder. A 0 is refused before any of them runs,
// so all previews keep the last valid state, and the box names the field to change.
void ThrowIfGammaIsZero(const GeneratorSettings& settings) {
    // Only an exact 0 is refused; any other value, negative included, passes through to the
    // previews and the builder.
    if (settings.Spingamma == 0)
        throw DetailedError(msg::kDivisionByZero, "Gamma*100 is 0");
}

}  // namespace

// Each spin starts from the workspace's generator settings, so the controls and the settings agree
// before the first refresh. The window width leaves 150 pixels right of the previews for the row
// captions.
Tclutgen::Tclutgen(AppContext& context) : context_(context) {
    setObjectName("clutgen");
    setWindowTitle("3d CLUT generator");
    resize(kPreviewLeft + kHuePreviewWidth + 150, 410);
    BuildTopRow();
    BuildOverallAndTrim();
    BuildHueRows();
    BuildBottom();
}

// Every spin reports its changes to SpinChanged, which is given that spin. The spec supplies its
// bounds and its typing limit.
SpinEdit* Tclutgen::AddSpin(QWidget* parent, const char* name, SpinSpec request, int value, int x,
                            int y) {
    auto* spin = new SpinEdit(parent, request.min, request.max, value, request.typingLimit);
    spin->setObjectName(name);
    spin->setGeometry(x, y, kSpinWidth, kSpinHeight);
    connect(spin, &SpinEdit::changed, this, [this, spin] { SpinChanged(*spin); });
    return spin;
}

// While a field holds no integer yet (emptied, or a sign or letter typed) the user is still
// typing: the previews keep the last valid state until the text is a number again or the field
// loses the focus, where it becomes the minimum, which counts as a change. A change that leaves
// the settings as they were ("0" becoming "00") has nothing new to show, and must not refuse a
// refused value a second time.
void Tclutgen::SpinChanged(const SpinEdit& spin) {
    // Comparing a fresh read of every spin with the workspace means a change that reproduces the
    // stored settings draws nothing. It also means a refused gamma of 0, which never reached the
    // workspace, is refused again only when the value really changes.
    if (loading_ || !spin.HoldsInteger() || SpinSettings() == context_.workspace.generator)
        return;
    FormPaint();
}

void Tclutgen::BuildTopRow() {
    Button2 = new QPushButton("Load Settings", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(8, 8, 105, 25);
    connect(Button2, &QPushButton::clicked, this, &Tclutgen::Button2Click);
    Button3 = new QPushButton("Save Settings", this);
    Button3->setObjectName("Button3");
    Button3->setGeometry(121, 8, 105, 25);
    connect(Button3, &QPushButton::clicked, this, &Tclutgen::Button3Click);
}

void Tclutgen::BuildOverallAndTrim() {
    const GeneratorSettings& s = context_.workspace.generator;
    auto* overall = new QGroupBox("Over all", this);
    overall->setObjectName("GroupBox1");
    overall->setGeometry(8, 40, 170, 84);
    AddLabel(overall, "Saturation", 8, 24);
    SpinSat = AddSpin(overall, "SpinSat", kOverallSaturationSpin, s.SpinSat, 96, 20);
    AddLabel(overall, "Gamma*100", 8, 52);
    // Gamma may hold 0 here; ThrowIfGammaIsZero refuses it before anything divides by it.
    Spingamma = AddSpin(overall, "Spingamma", kUnboundedSpin, s.Spingamma, 96, 48);

    auto* trim = new QGroupBox("Trim Neutral", this);
    trim->setObjectName("GroupBox2");
    trim->setGeometry(186, 40, 591, 84);
    AddLabel(trim, "Hi-Lights", 8, 24);
    AddLabel(trim, "A", 80, 24);
    SpintrimHiA = AddSpin(trim, "SpintrimHiA", kUnboundedSpin, s.SpintrimHiA, 94, 20);
    AddLabel(trim, "B", 162, 24);
    SpintrimHiB = AddSpin(trim, "SpintrimHiB", kUnboundedSpin, s.SpintrimHiB, 176, 20);
    AddLabel(trim, "Shadows", 8, 52);
    AddLabel(trim, "A", 80, 52);
    SpintrimLowA = AddSpin(trim, "SpintrimLowA", kUnboundedSpin, s.SpintrimLowA, 94, 48);
    AddLabel(trim, "B", 162, 52);
    SpintrimLowB = AddSpin(trim, "SpintrimLowB", kUnboundedSpin, s.SpintrimLowB, 176, 48);
    GrayBalanceImage = new ImageControl(trim, kGrayPreviewWidth, kPreviewHeight);
    GrayBalanceImage->setObjectName("GrayBalanceImage");
    GrayBalanceImage->move(260, 32);
}

void Tclutgen::BuildHueRows() {
    const GeneratorSettings& s = context_.workspace.generator;
    // Row captions go 12 pixels right of the last hue's spin, which is the widest column.
    const int captionX = HueColumn(kHueCount - 1) + kSpinWidth + 12;
    for (int m = 0; m < kHueCount; ++m)
        AddLabel(this, kHueNames[m], HueColumn(m), 132);
    Image1 = new ImageControl(this, kHuePreviewWidth, kPreviewHeight);
    Image1->setObjectName("Image1");
    Image1->move(kPreviewLeft, 150);

    AddLabel(this, "Individual", captionX, 178);
    AddLabel(this, "Saturation", captionX, 192);
    AddLabel(this, "Luminance", captionX, 220);
    // The saturation and luminance rows sit between the two hue previews. The shift row follows
    // below Image2.
    for (int m = 0; m < kHueCount; ++m) {
        satSpins[m] =
            AddSpin(this, kSatNames[m], kPerHuePercentSpin, s.hueSat[m], HueColumn(m), 188);
        lumSpins[m] =
            AddSpin(this, kLumNames[m], kPerHuePercentSpin, s.hueLum[m], HueColumn(m), 216);
    }
    Image2 = new ImageControl(this, kHuePreviewWidth, kPreviewHeight);
    Image2->setObjectName("Image2");
    Image2->move(kPreviewLeft, 246);

    AddLabel(this, "Color", captionX, 280);
    AddLabel(this, "Shift", captionX, 294);
    for (int m = 0; m < kHueCount; ++m)
        shiftSpins[m] = AddSpin(this, kShiftNames[m], kShiftSpin, s.hueShift[m], HueColumn(m), 288);
    AddLabel(this, "Positive adds the color to the right", kPreviewLeft, 316);
}

void Tclutgen::BuildBottom() {
    AddLabel(this, "Preview Lum (not used for table generation)", kPreviewLeft, 344);
    SpinLum =
        AddSpin(this, "SpinLum", kUnboundedSpin, context_.workspace.generator.SpinLum, 290, 340);
    Button1 = new QPushButton("Build Table", this);
    Button1->setObjectName("Button1");
    QFont larger = Button1->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.5);
    larger.setBold(true);
    Button1->setFont(larger);
    Button1->setGeometry(8, 370, 150, 33);
    connect(Button1, &QPushButton::clicked, this, &Tclutgen::Button1Click);
    AddLabel(this, "Build on", 170, 380);
    Buildon = new QComboBox(this);
    Buildon->setObjectName("Buildon");
    // The casts of Buildon->currentIndex() back to BuildBase in this file rely on the item index
    // equalling the enum value. Adding or reordering items here changes which base every command
    // uses.
    for (BuildBase base : {BuildBase::kFormulas, BuildBase::kProfile, BuildBase::kDevice}) {
        const std::string_view name = BuildBaseName(base);
        Buildon->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    Buildon->setGeometry(225, 376, 90, 24);
    BuildonMeaning = new QLabel(this);
    BuildonMeaning->setObjectName("BuildonMeaning");
    // The label's right edge is 10 pixels inside the window width set in the constructor
    // (kPreviewLeft + kHuePreviewWidth + 150).
    BuildonMeaning->setGeometry(325, 376, kPreviewLeft + kHuePreviewWidth + 140 - 325, 24);
    const auto explain = [this] {
        const auto base = static_cast<BuildBase>(Buildon->currentIndex());
        const std::string_view meaning = BuildBaseMeaning(base);
        BuildonMeaning->setText(
            QString::fromUtf8(meaning.data(), static_cast<qsizetype>(meaning.size())));
        // Gamma shapes only the formulas' RGB; the other bases take the device's own values.
        Spingamma->setEnabled(base == BuildBase::kFormulas);
    };
    connect(Buildon, &QComboBox::currentIndexChanged, this, explain);
    // Called once directly, because currentIndexChanged does not fire for the first item.
    // Otherwise the label would stay empty and gamma enabled with no change made.
    explain();
}

void Tclutgen::SettingsFromSpins() {
    // The refresh, Build, Load and Save commands all call this first, so they work on what the
    // fields show, not on the settings of the last refresh.
    context_.workspace.generator = SpinSettings();
}

// Reads the spins without touching the workspace; SpinChanged relies on this to compare with the
// stored settings.
GeneratorSettings Tclutgen::SpinSettings() const {
    GeneratorSettings s;
    s.SpinSat = SpinSat->value();
    s.Spingamma = Spingamma->value();
    s.SpinLum = SpinLum->value();
    s.SpintrimHiA = SpintrimHiA->value();
    s.SpintrimHiB = SpintrimHiB->value();
    s.SpintrimLowA = SpintrimLowA->value();
    s.SpintrimLowB = SpintrimLowB->value();
    for (int m = 0; m < kHueCount; ++m) {
        s.hueSat[m] = satSpins[m]->value();
        s.hueLum[m] = lumSpins[m]->value();
        s.hueShift[m] = shiftSpins[m]->value();
    }
    return s;
}

void Tclutgen::SpinsFromSettings() {
    const GeneratorSettings& s = context_.workspace.generator;
    // Each setValue may emit changed. The flag makes SpinChanged ignore them, so a load refreshes
    // once at its end rather than once per field.
    loading_ = true;
    SpinSat->setValue(s.SpinSat);
    Spingamma->setValue(s.Spingamma);
    SpinLum->setValue(s.SpinLum);
    SpintrimHiA->setValue(s.SpintrimHiA);
    SpintrimHiB->setValue(s.SpintrimHiB);
    SpintrimLowA->setValue(s.SpintrimLowA);
    SpintrimLowB->setValue(s.SpintrimLowB);
    for (int m = 0; m < kHueCount; ++m) {
        satSpins[m]->setValue(s.hueSat[m]);
        lumSpins[m]->setValue(s.hueLum[m]);
        shiftSpins[m]->setValue(s.hueShift[m]);
    }
    loading_ = false;
}

void Tclutgen::showEvent(QShowEvent* event) {
    // Drawing on every show picks up register or profile changes made while the window was hidden.
    QWidget::showEvent(event);
    FormPaint();
}

void Tclutgen::FormPaint() {
    // A box about a bad value takes the focus from the field, and the field's clamp on losing
    // it is a change: that change must not refresh again and stack a second box on the first.
    if (refreshing_)
        return;
    // The rollback resets the flag when FormPaint returns, including when RunCommand ends by an
    // exception.
    const QScopedValueRollback<bool> refreshing(refreshing_, true);
    RunCommand(*context_.toolkit, this, activity::kNone, [this] {
        SettingsFromSpins();
        RefreshGenerator();
    });
}

void Tclutgen::RefreshGenerator() {
    Workspace& ws = context_.workspace;
    // The check comes first, so a zero gamma leaves all three previews and hueTables as they were.
    ThrowIfGammaIsZero(ws.generator);
    GrayBalanceImage->SetRaster(DrawGrayBalancePreview(ws.registers, ws.generator));
    // The hue preview and the proof both take these tables, so they are derived before either
    // runs.
    ws.hueTables = DeriveHueTables(ws.generator);
    Image1->SetRaster(DrawSaturationPreview(ws.registers, ws.generator));
    Image2->SetRaster(DrawHuePreview(ws.registers, ws.generator, ws.hueTables));
    ProofWhatTheControlsBuild();
}

// With the proof window open, the photograph follows the controls: the table they would build on
// the chosen base goes into a copy of the profile, which the proof shows; the profile itself
// changes only with Build Table.
void Tclutgen::ProofWhatTheControlsBuild() {
    Workspace& ws = context_.workspace;
    // Nothing is built while the proof is hidden or no profile is loaded, so an ordinary spin
    // change costs only the previews.
    if (!context_.proof->isVisible() || !ProfileLoaded(*ws.profile))
        return;
    const auto copy = std::make_unique<ProfileStore>(*ws.profile);
    MessageList quiet;  // a table that cannot be built leaves the proof as it is, without a box
    const auto base = static_cast<BuildBase>(Buildon->currentIndex());
    bool built = false;
    if (base == BuildBase::kFormulas) {
        // The formulas build gets a copy of the registers, so the workspace registers used by the
        // pixel test do not change. Build Table passes the workspace's own.
        ColorRegisters registers = ws.registers;
        built = BuildB2AClut(registers, *copy, ws.generator, ws.hueTables, quiet);
    } else {
        // The other bases build from the copy's current bytes, which are the profile with its
        // unsaved edits.
        built = BuildB2AClutOnBase(base, CurrentProfileBytes(*copy), *copy, ws.generator,
                                   ws.hueTables, quiet)
                    .has_value();
    }
    if (built)
        context_.proof->RefreshWith(CurrentProfileBytes(*copy));
}

void Tclutgen::Button1Click() {
    RunCommand(*context_.toolkit, this, activity::kNone, [this] {
        Workspace& ws = context_.workspace;
        SettingsFromSpins();
        const auto base = static_cast<BuildBase>(Buildon->currentIndex());
        // Gamma is checked only for the formulas base, the only one where its spin is enabled.
        if (base == BuildBase::kFormulas)
            ThrowIfGammaIsZero(ws.generator);
        const BusyCursor busy;
        ws.hueTables = DeriveHueTables(ws.generator);
        // Both snapshots are taken before the build writes into ws.profile. `before` is the undo
        // step; bytesBefore is the base and the round-trip comparison.
        const auto before = std::make_unique<LutRecord>(ws.profile->b2a);
        const std::vector<uint8_t> bytesBefore = CurrentProfileBytes(*ws.profile);
        std::vector<std::string> lines;
        if (base == BuildBase::kFormulas) {
            // A failed build returns before the log or the history, so no undo step records a
            // table that did not change.
            if (!BuildB2AClut(ws.registers, *ws.profile, ws.generator, ws.hueTables,
                              *context_.toolkit))
                return;
            // For example, a table of 33 grid points logs "B2A0 CLUT rebuilt: 33^3 nodes".
            lines.push_back("B2A0 CLUT rebuilt: " + std::to_string(ws.profile->b2a.gridPoints) +
                            "^3 nodes");
            if (const auto note = RoundTripWorseNote(bytesBefore, CurrentProfileBytes(*ws.profile)))
                lines.push_back(*note);
        } else {
            const auto done = BuildB2AClutOnBase(base, bytesBefore, *ws.profile, ws.generator,
                                                 ws.hueTables, *context_.toolkit);
            if (!done)
                return;
            lines.push_back(*done);
        }
        context_.textform->Show();
        for (const std::string& line : lines)
            context_.textform->Append(line);
        // The edit goes into the main window's history under the name the Undo item shows, "Undo
        // Build Table".
        context_.cm->RecordEdit("Build Table", RecordKind::kB2A, *before);
    });
}

void Tclutgen::Button2Click() {
    RunCommand(*context_.toolkit, this, activity::kLoadingSettings, [this] {
        const auto path = context_.toolkit->OpenFileDialog({"ini|*.ini", "ini", "", ""});
        if (!path)
            return;
        // Any field the file does not set keeps the value now shown in its spin.
        SettingsFromSpins();
        // Values read before a failure stay set, as in the controls they are loaded into.
        try {
            ReadSettingsFile(*path, context_.workspace.generator, *context_.toolkit);
        } catch (...) {
            // The spins and previews are brought in line with the partly read settings before the
            // error goes on to RunCommand.
            SpinsFromSettings();
            FormPaint();
            throw;
        }
        SpinsFromSettings();
        FormPaint();
    });
}

void Tclutgen::Button3Click() {
    RunCommand(*context_.toolkit, this, activity::kSavingSettings, [this] {
        const auto path = context_.toolkit->SaveFileDialog({"ini|*.ini", "ini", "settings", ""});
        if (!path)
            return;
        // Saves what the fields show, even if the last change did not refresh.
        SettingsFromSpins();
        WriteSettingsFile(*path, context_.workspace.generator);
    });
}

}  // namespace huecast::app

/*
 * Builds the proof window's controls and turns the loaded picture into a preview of how it will
 * print through a printer profile. Refresh checks that a profile is loaded and passes the current
 * profile bytes to RefreshWith. RefreshWith builds a ProofPrinter from the intent and the warning
 * switch, gets the picture's intended colours from IntendedFor, prints them, and writes the
 * out-of-gamut share and the mean difference to Status. IntendedFor keeps those colours in
 * intended_, so a change of printer profile or warning reuses them. SaveFullClick runs the same
 * source and printer over bands of the image through SaveFullSize.
 */
#include "app/Tproof.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cstdio>

#include "app/CommandGuard.h"
#include "app/FullSizeSave.h"
#include "app/Tcm.h"
#include "common/Messages.h"
#include "engine/Proof.h"
#include "imagefile/LoadImage.h"
#include "report/RoundTrip.h"

namespace huecast::app {

Tproof::Tproof(AppContext& context) : context_(context) {
    setObjectName("proof");
    setWindowTitle("proof");
    Intent = new QComboBox(this);
    Intent->setObjectName("Intent");
    Intent->addItems({"0 perceptual", "1 colorimetric", "2 saturation"});
    Warning = new QCheckBox("gamut warning (grey above 2 CIEDE2000)", this);
    Warning->setObjectName("Warning");
    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setWordWrap(true);
    SaveFull = new QPushButton("Save at full size...", this);
    SaveFull->setObjectName("SaveFull");
    Image1 = new ImageControl(this, kDisplayBox, kDisplayBox);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(kDisplayBox, kDisplayBox);
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel("intent:", this));
    choices->addWidget(Intent);
    choices->addWidget(Warning);
    choices->addStretch();
    choices->addWidget(SaveFull);
    auto* layout = new QGridLayout(this);
    layout->addLayout(choices, 0, 0);
    layout->addWidget(Status, 1, 0);
    layout->addWidget(Image1, 2, 0);
    // The lambdas ignore the signal's argument, because Refresh reads both controls itself, so any
    // change of intent or warning recomputes the whole proof.
    connect(Intent, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(Warning, &QCheckBox::toggled, this, [this] { Refresh(); });
    connect(SaveFull, &QPushButton::clicked, this, [this] { SaveFullClick(); });
}

void Tproof::SaveFullClick() {
    RunCommand(*context_.toolkit, this, activity::kSavingImage, [this] {
        const Workspace& ws = context_.workspace;
        // The missing image is checked first, so when both the image and the profile are missing
        // the user is told about the image.
        if (ws.source.empty())
            return context_.toolkit->ShowMessage(msg::kNoImageToSave);
        if (!ProfileLoaded(*ws.profile))
            return context_.toolkit->ShowMessage("No profile loaded: nothing to proof");
        const int intent = Intent->currentIndex();
        std::optional<ProofPrinter> printer;
        try {
            printer.emplace(
                CurrentProfileBytes(*ws.profile), intent,
                Warning->isChecked() ? std::optional(kDefaultGamutWarning) : std::nullopt);
        } catch (const EngineError& e) {
            // The engine's message is kept, and the profile's path is added as detail, so the box
            // names the file that failed.
            throw DetailedError(e.what(), "Profile: " + ws.profilePath);
        }
        // As the window shows it: the picture's own profile, or sRGB when it has none or it
        // cannot be used.
        std::optional<ProofSource> source;
        try {
            // An empty sourceProfile goes in as it is; an empty byte vector is also what the
            // fallback below passes.
            source.emplace(ws.sourceProfile, intent);
        } catch (const EngineError&) {
            source.emplace(std::vector<uint8_t>{}, intent);
        }
        // rows is captured by reference and is used only while SaveFullSize runs inside this
        // scope; each band and its row count go to rows.Convert, and the callback's other two
        // arguments are ignored.
        ProofRows rows(*source, *printer);
        SaveFullSize(context_, [&rows](Raster& band, int count, int, ChannelOrder) {
            rows.Convert(band, count);
        });
    });
}

void Tproof::Refresh() {
    const Workspace& ws = context_.workspace;
    // With no profile, the image is blanked as well, so a stale proof never stays on screen beside
    // this message.
    if (!ProfileLoaded(*ws.profile)) {
        Status->setText("No profile loaded: nothing to proof");
        Image1->SetRaster(Raster{});
        return;
    }
    RefreshWith(CurrentProfileBytes(*ws.profile));
}

void Tproof::RefreshIfShown() {
    if (isVisible())
        Refresh();
}

// Returns intended_ unchanged when the intent, the source profile bytes, the width and every pixel
// byte match the last call; otherwise it recomputes.
const Tproof::Intended& Tproof::IntendedFor(const Raster& picture, int intent) {
    const std::vector<uint8_t>& profile = context_.workspace.sourceProfile;
    if (intended_.intent == intent && intended_.profile == profile &&
        intended_.picture.width == picture.width && intended_.picture.bytes == picture.bytes)
        return intended_;
    // The result is built in a separate object and moved in only at the end, so an exception from
    // IntendedColours leaves the previous cache intact.
    Intended fresh;
    fresh.picture = picture;
    fresh.profile = profile;
    fresh.intent = intent;
    fresh.source = profile.empty() ? "sRGB" : "its own profile";
    std::optional<ProofSource> source;
    if (!profile.empty()) {
        try {
            source.emplace(profile, intent);
        } catch (const EngineError& e) {
            // rfind(prefix, 0) == 0 tests whether the message starts with the prefix; for example
            // "the picture's profile: bad tag" becomes "sRGB, as the profile it embeds cannot be
            // used: bad tag".
            const std::string why = e.what(), prefix = "the picture's profile: ";
            fresh.source = "sRGB, as the profile it embeds cannot be used: " +
                           (why.rfind(prefix, 0) == 0 ? why.substr(prefix.size()) : why);
        }
    }
    // This covers both a picture with no profile and one whose profile was refused.
    if (!source)
        source.emplace(std::vector<uint8_t>{}, intent);
    fresh.colours = IntendedColours(*source, picture);
    intended_ = std::move(fresh);
    return intended_;
}

void Tproof::RefreshWith(const std::vector<uint8_t>& profile) {
    const Raster& picture = context_.cm->Image1->raster();
    if (picture.empty()) {
        Status->setText("No image loaded: nothing to proof");
        Image1->SetRaster(Raster{});
        return;
    }
    try {
        const std::optional<double> warning =
            Warning->isChecked() ? std::optional(kDefaultGamutWarning) : std::nullopt;
        const int intent = Intent->currentIndex();
        // An EngineError from the printer, from IntendedFor or from PrintIntended ends in the
        // catch below, which shows the message and an empty image.
        const ProofPrinter printer(profile, intent, warning);
        const Intended& intended = IntendedFor(picture, intent);
        ProofResult proof = PrintIntended(printer, intended.colours, picture.width, picture.height);
        // The product is taken in double so a large width times height cannot overflow int; for
        // example, 1000 x 500 gives 500000 pixels, and 12500 out of gamut shows 2.5 %.
        const double pixels = static_cast<double>(picture.width) * picture.height;
        char figures[160];
        std::snprintf(figures, sizeof figures,
                      ": %.1f %% out of gamut by more than 2 CIEDE2000; mean CIEDE2000 between "
                      "intended and printed %.2f",
                      100.0 * static_cast<double>(proof.outOfGamut) / pixels, proof.meanDeltaE);
        Status->setText(QString::fromStdString("the picture (" + intended.source +
                                               ") as it will print" + figures));
        Image1->SetRaster(std::move(proof.picture));
    } catch (const EngineError& e) {
        Status->setText(QString::fromStdString(e.what()));
        Image1->SetRaster(Raster{});
    }
}

}  // namespace huecast::app

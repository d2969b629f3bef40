#include "app/Tproof.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cstdio>

#include "app/Tcm.h"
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
    Image1 = new ImageControl(this, kDisplayBox, kDisplayBox);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(kDisplayBox, kDisplayBox);
    auto* choices = new QHBoxLayout;
    choices->addWidget(new QLabel("intent:", this));
    choices->addWidget(Intent);
    choices->addWidget(Warning);
    choices->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addLayout(choices, 0, 0);
    layout->addWidget(Status, 1, 0);
    layout->addWidget(Image1, 2, 0);
    connect(Intent, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(Warning, &QCheckBox::toggled, this, [this] { Refresh(); });
}

void Tproof::Refresh() {
    const Workspace& ws = context_.workspace;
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
        ProofResult proof = ProofPicture(profile, {}, Intent->currentIndex(), warning, picture);
        const double pixels = static_cast<double>(picture.width) * picture.height;
        char text[200];
        std::snprintf(text, sizeof text,
                      "the picture (sRGB) as it will print: %.1f %% out of gamut by more than 2 "
                      "CIEDE2000; mean "
                      "CIEDE2000 between intended and printed %.2f",
                      100.0 * static_cast<double>(proof.outOfGamut) / pixels, proof.meanDeltaE);
        Status->setText(text);
        Image1->SetRaster(std::move(proof.picture));
    } catch (const EngineError& e) {
        Status->setText(QString::fromStdString(e.what()));
        Image1->SetRaster(Raster{});
    }
}

}  // namespace huecast::app

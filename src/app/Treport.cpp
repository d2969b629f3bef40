#include "app/Treport.h"

#include <QGridLayout>
#include <QHeaderView>
#include <cstdio>

#include "views/ReportPlots.h"

namespace huecast::app {
namespace {

QString Figure(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

void AddRow(QTableWidget* table, const QString& label, double before, double after) {
    const int row = table->rowCount();
    table->insertRow(row);
    table->setVerticalHeaderItem(row, new QTableWidgetItem(label));
    table->setItem(row, 0, new QTableWidgetItem(Figure(before)));
    table->setItem(row, 1, new QTableWidgetItem(Figure(after)));
}

}  // namespace

Treport::Treport() {
    setObjectName("report");
    setWindowTitle("round-trip report");
    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setWordWrap(true);
    Table = new QTableWidget(0, 2, this);
    Table->setObjectName("Table");
    Table->setHorizontalHeaderLabels({"before", "after"});
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Histogram = new ImageControl(this, kPlotWidth, kPlotHeight);
    Histogram->setObjectName("Histogram");
    Neutrals = new ImageControl(this, kPlotWidth, kPlotHeight);
    Neutrals->setObjectName("Neutrals");
    auto* histogramCaption =
        new QLabel("CIEDE2000, 0 to 10 in steps of 0.25: grey before, blue after", this);
    auto* neutralCaption = new QLabel(
        "neutral ramp, a* (red) and b* (blue) from -5 to +5 against L*: light before, strong after",
        this);
    histogramCaption->setWordWrap(true);
    neutralCaption->setWordWrap(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(Status, 0, 0, 1, 2);
    layout->addWidget(Table, 1, 0, 4, 1);
    layout->addWidget(histogramCaption, 1, 1);
    layout->addWidget(Histogram, 2, 1);
    layout->addWidget(neutralCaption, 3, 1);
    layout->addWidget(Neutrals, 4, 1);
    resize(760, 560);
}

void Treport::Refresh(const std::vector<uint8_t>& loaded, const ProfileStore& now) {
    Table->setRowCount(0);
    try {
        ShowReport(ComputeReport(loaded, CurrentProfileBytes(now)));
    } catch (const ReportError& e) {
        Status->setText(e.what());
        Histogram->SetRaster(Raster{});
        Neutrals->SetRaster(Raster{});
    }
}

void Treport::RefreshIfShown(const std::vector<uint8_t>& loaded, const ProfileStore& now) {
    if (isVisible())
        Refresh(loaded, now);
}

void Treport::ShowReport(const RoundTripReport& r) {
    Status->setText(
        QString(
            "Round trip A2B0 -> B2A0 -> A2B0 through Little CMS over %1 colours: the profile as "
            "loaded (before) and as it is now (after)")
            .arg(r.after.colors));
    const RoundTripFigures &b = r.before, &a = r.after;
    AddRow(Table, "mean", b.mean, a.mean);
    AddRow(Table, "median", b.median, a.median);
    AddRow(Table, "95th percentile", b.p95, a.p95);
    AddRow(Table, "max", b.max, a.max);
    AddRow(Table, "neutral max |a*|", b.neutralMaxA, a.neutralMaxA);
    AddRow(Table, "neutral max |b*|", b.neutralMaxB, a.neutralMaxB);
    for (int s = 0; s < kSectorCount; ++s)
        AddRow(Table, QString("mean, %1").arg(kSectorNames[s]), b.sectors[s].mean,
               a.sectors[s].mean);
    // The edit's effect has one value per row: its mean and its max.
    AddRow(Table, "edit effect (mean, max)", r.effect.mean, r.effect.max);
    for (int s = 0; s < kSectorCount; ++s)
        AddRow(Table, QString("edit effect, %1").arg(kSectorNames[s]), r.effect.sectors[s].mean,
               r.effect.sectors[s].max);
    Histogram->SetRaster(DrawDeltaHistogram(b.deltas, a.deltas));
    Neutrals->SetRaster(DrawNeutralRamp(b.neutralRamp, a.neutralRamp));
}

}  // namespace huecast::app

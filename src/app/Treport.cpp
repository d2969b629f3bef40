#include "app/Treport.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <cstdio>

#include "views/ReportPlots.h"

namespace huecast::app {
namespace {

QString Figure(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

QString LabText(const Lab& lab) {
    return Figure(lab[0]) + " " + Figure(lab[1]) + " " + Figure(lab[2]);
}

void AddRow(QTableWidget* table, const QString& label, const QStringList& cells) {
    const int row = table->rowCount();
    table->insertRow(row);
    table->setVerticalHeaderItem(row, new QTableWidgetItem(label));
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

void AddRow(QTableWidget* table, const QString& label, double first, double second) {
    AddRow(table, label, {Figure(first), Figure(second)});
}

QTableWidget* FigureTable(QWidget* parent, const char* name, const QStringList& columns) {
    auto* table = new QTableWidget(0, static_cast<int>(columns.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(columns);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return table;
}

}  // namespace

Treport::Treport() {
    setObjectName("report");
    setWindowTitle("round-trip report");
    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setWordWrap(true);
    Table = FigureTable(this, "Table", {"before", "after"});
    Effect = FigureTable(this, "Effect", {"mean", "max"});
    Worst = FigureTable(this, "Worst", {"device RGB", "Lab1", "Lab2", "CIEDE2000"});
    Worst->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* effectCaption = new QLabel(
        "what the edit moves: CIEDE2000 between A2B0(B2A0 before(Lab1)) and A2B0(B2A0 "
        "after(Lab1)) over the device grid",
        this);
    auto* worstCaption = new QLabel("the ten worst colours of the profile as it is now", this);
    effectCaption->setWordWrap(true);
    worstCaption->setWordWrap(true);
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
    // The plots keep their drawn size; the tables take the rest. Above: the figures beside the
    // two plots; below: the edit's effect beside the worst colours.
    for (ImageControl* plot : {Histogram, Neutrals})
        plot->setFixedSize(kPlotWidth, kPlotHeight);
    auto* plots = new QVBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{histogramCaption, Histogram, neutralCaption, Neutrals})
        plots->addWidget(w);
    plots->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addWidget(Status, 0, 0, 1, 2);
    layout->addWidget(Table, 1, 0);
    layout->addLayout(plots, 1, 1);
    layout->addWidget(effectCaption, 2, 0);
    layout->addWidget(worstCaption, 2, 1);
    layout->addWidget(Effect, 3, 0);
    layout->addWidget(Worst, 3, 1);
    layout->setRowStretch(1, 3);
    layout->setRowStretch(3, 2);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    resize(1000, 900);
}

void Treport::Refresh(const std::vector<uint8_t>& loaded, const ProfileStore& now) {
    for (QTableWidget* table : {Table, Effect, Worst})
        table->setRowCount(0);
    try {
        ShowReport(ComputeReport(loaded, CurrentProfileBytes(now), 0));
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
    AddRow(Effect, "all", r.effect.mean, r.effect.max);
    for (int s = 0; s < kSectorCount; ++s)
        AddRow(Effect, kSectorNames[s], r.effect.sectors[s].mean, r.effect.sectors[s].max);
    for (size_t i = 0; i < a.worst.size(); ++i) {
        const RoundTripColor& c = a.worst[i];
        AddRow(Worst, QString::number(i + 1),
               {QString("%1 %2 %3").arg(c.device[0]).arg(c.device[1]).arg(c.device[2]),
                LabText(c.lab1), LabText(c.lab2), Figure(c.deltaE)});
    }
    Histogram->SetRaster(DrawDeltaHistogram(b.deltas, a.deltas));
    Neutrals->SetRaster(DrawNeutralRamp(b.neutralRamp, a.neutralRamp));
}

}  // namespace huecast::app

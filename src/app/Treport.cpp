/*
 * Builds the round-trip report window and fills it from a RoundTripReport. Refresh keeps pointers
 * to the loaded bytes and to the store so a later change of intent can recompute. It then empties
 * the three tables and calls ComputeReport with the loaded bytes, the current bytes and the chosen
 * intent. ShowReport writes the status line, the before-and-after figures, the edit's effect, the
 * worst colours and both plots. A ReportError instead leaves the tables empty, the plots blank and
 * its message in Status. The helpers in the unnamed namespace format numbers with two decimals and
 * append labelled rows to read-only tables.
 */
#include "app/Treport.h"

#include <QHBoxLayout>

#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <cstdio>

#include "views/ReportPlots.h"

namespace huecast::app {
namespace {

// Always formats two decimals; for example, 3.14159 becomes "3.14" and -0.5 becomes "-0.50".
QString Figure(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}

// The three components are joined by single spaces, as in "50.00 -3.20 12.75".
QString LabText(const Lab& lab) {
    return Figure(lab[0]) + " " + Figure(lab[1]) + " " + Figure(lab[2]);
}

// Appends one row after the existing ones; its label goes in the vertical header, and the table
// takes ownership of each new item.
void AddRow(QTableWidget* table, const QString& label, const QStringList& cells) {
    const int row = table->rowCount();
    table->insertRow(row);
    table->setVerticalHeaderItem(row, new QTableWidgetItem(label));
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// Fills the two columns of Table (before, after) or of Effect (mean, max).
void AddRow(QTableWidget* table, const QString& label, double first, double second) {
    AddRow(table, label, {Figure(first), Figure(second)});
}

// Starts with no rows and one column per header; cells cannot be edited, and the columns share the
// table's width.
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
    Intent = new QComboBox(this);
    Intent->setObjectName("Intent");
    Intent->addItems(
        {"0 perceptual (A2B0, B2A0)", "1 colorimetric (A2B1, B2A1)", "2 saturation (A2B2, B2A2)"});
    // Only recomputes once a first Refresh has set both pointers; before that, the choice waits
    // for that Refresh to read it.
    connect(Intent, &QComboBox::currentIndexChanged, this, [this] {
        if (loaded_ && now_)
            Refresh(*loaded_, *now_);
    });
    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setWordWrap(true);
    Table = FigureTable(this, "Table", {"before", "after"});
    Effect = FigureTable(this, "Effect", {"mean", "max"});
    Worst = FigureTable(this, "Worst", {"device RGB", "Lab1", "Lab2", "CIEDE2000"});
    // The row labels are the ranks 1 to 10, so the header is sized to its contents.
    Worst->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* effectCaption = new QLabel(
        "what the edit moves: CIEDE2000 between A2B(B2A before(Lab1)) and A2B(B2A after(Lab1)) of "
        "the chosen "
        "intent over the device grid",
        this);
    auto* worstCaption = new QLabel("the ten worst colours of the profile as it is now", this);
    effectCaption->setWordWrap(true);
    worstCaption->setWordWrap(true);
    Histogram = new ImageControl(this, kPlotWidth, kPlotHeight);
    Histogram->setObjectName("Histogram");
    Neutrals = new ImageControl(this, kPlotWidth, kPlotHeight);
    Neutrals->setObjectName("Neutrals");
    auto* histogramCaption = new QLabel(
        "colours per CIEDE2000, in steps of 0.25: grey before, blue after; the last bar holds "
        "everything from 9.75 "
        "up",
        this);
    auto* neutralCaption = new QLabel(
        "neutral ramp, a* (red) and b* (blue) against L*: light before, strong after", this);
    // These starting texts last only until ShowReport writes the computed range.
    NeutralTop = new QLabel("+5", this);
    NeutralTop->setObjectName("NeutralTop");
    NeutralBottom = new QLabel("-5", this);
    NeutralBottom->setObjectName("NeutralBottom");
    histogramCaption->setWordWrap(true);
    neutralCaption->setWordWrap(true);
    // The plots keep their drawn size; the tables take the rest. Above: the figures beside the
    // two plots; below: the edit's effect beside the worst colours.
    for (ImageControl* plot : {Histogram, Neutrals})
        plot->setFixedSize(kPlotWidth, kPlotHeight);
    auto* plots = new QVBoxLayout;
    // The explicit element type lets QLabel* and QWidget* share one braced list.
    for (QWidget* w : std::initializer_list<QWidget*>{
             histogramCaption,
             PlotWithAxes(Histogram, new QLabel("most", this), new QLabel("0", this),
                          {"0", "2.5", "5", "7.5", "10+"}),
             neutralCaption,
             PlotWithAxes(Neutrals, NeutralTop, NeutralBottom, {"L* 0", "25", "50", "75", "100"})})
        plots->addWidget(w);
    plots->addStretch();
    auto* layout = new QGridLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("intent:", this));
    top->addWidget(Intent);
    // The stretch factor of 1 gives Status all the width left over in the top row.
    top->addWidget(Status, 1);
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addWidget(Table, 1, 0);
    layout->addLayout(plots, 1, 1);
    layout->addWidget(effectCaption, 2, 0);
    layout->addWidget(worstCaption, 2, 1);
    layout->addWidget(Effect, 3, 0);
    layout->addWidget(Worst, 3, 1);
    // The first row (figures and plots) gets three parts of the spare height and the last row
    // (effect and worst) two; the columns are weighted 2 to 3.
    layout->setRowStretch(1, 3);
    layout->setRowStretch(3, 2);
    layout->setColumnStretch(0, 2);
    layout->setColumnStretch(1, 3);
    // Fits a 1366 x 768 screen with its panel; the tables scroll.
    resize(1000, 680);
}

// The plot with its value axis at the left (top, zero line or bottom) and its values across
// underneath.
QWidget* Treport::PlotWithAxes(ImageControl* plot, QLabel* top, QLabel* bottom,
                               const QStringList& across) {
    // Column 0 holds the value labels, top and bottom, pushed apart by a stretch. Column 1 holds
    // the plot with the across labels under it. The across labels are separated by stretches, so
    // the first sits at the left edge and the last at the right; five labels get four stretches.
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    auto* left = new QVBoxLayout;
    left->addWidget(top, 0, Qt::AlignRight | Qt::AlignTop);
    left->addStretch();
    left->addWidget(bottom, 0, Qt::AlignRight | Qt::AlignBottom);
    grid->addLayout(left, 0, 0);
    grid->addWidget(plot, 0, 1);
    auto* under = new QHBoxLayout;
    for (int i = 0; i < across.size(); ++i) {
        if (i > 0)
            under->addStretch();
        under->addWidget(new QLabel(across[i], box));
    }
    grid->addLayout(under, 1, 1);
    // The empty third column takes spare width, so the plot and its labels stay together at the
    // left.
    grid->setColumnStretch(2, 1);
    return box;
}

void Treport::Refresh(const std::vector<uint8_t>& loaded, const ProfileStore& now) {
    // The pointers are stored before computing, so an intent change after a failed report retries
    // it.
    loaded_ = &loaded;
    now_ = &now;
    // Emptied first, so a success does not append to old rows and a failure leaves no figures from
    // the previous report.
    for (QTableWidget* table : {Table, Effect, Worst})
        table->setRowCount(0);
    try {
        // Only ReportError is caught here; any other exception leaves this method.
        ShowReport(ComputeReport(loaded, CurrentProfileBytes(now), Intent->currentIndex()));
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
    // Names the table pair of the reported intent, matching the combo's labels.
    const QString a2b = QString::fromStdString(IntentTag("A2B", r.intent));
    const QString b2a = QString::fromStdString(IntentTag("B2A", r.intent));
    // The first arg call fills %1 (both places) and %2; the second fills %3 with the colour count
    // of the "after" figures.
    Status->setText(
        QString("Round trip %1 -> %2 -> %1 through Little CMS over %3 colours: the profile as "
                "loaded (before) and as it is now (after)")
            .arg(a2b, b2a)
            .arg(r.after.colors));
    const RoundTripFigures &b = r.before, &a = r.after;
    AddRow(Table, "mean", b.mean, a.mean);
    AddRow(Table, "median", b.median, a.median);
    AddRow(Table, "95th percentile", b.p95, a.p95);
    AddRow(Table, "max", b.max, a.max);
    AddRow(Table, "neutral max |a*|", b.neutralMaxA, a.neutralMaxA);
    AddRow(Table, "neutral max |b*|", b.neutralMaxB, a.neutralMaxB);
    // One row per sector, labelled from kSectorNames, after the six overall rows.
    for (int s = 0; s < kSectorCount; ++s)
        AddRow(Table, QString("mean, %1").arg(kSectorNames[s]), b.sectors[s].mean,
               a.sectors[s].mean);
    AddRow(Effect, "all", r.effect.mean, r.effect.max);
    for (int s = 0; s < kSectorCount; ++s)
        AddRow(Effect, kSectorNames[s], r.effect.sectors[s].mean, r.effect.sectors[s].max);
    // The worst colours come from the profile as it is now; ranks are numbered from 1.
    for (size_t i = 0; i < a.worst.size(); ++i) {
        const RoundTripColor& c = a.worst[i];
        AddRow(Worst, QString::number(i + 1),
               {QString("%1 %2 %3").arg(c.device[0]).arg(c.device[1]).arg(c.device[2]),
                LabText(c.lab1), LabText(c.lab2), Figure(c.deltaE)});
    }
    Histogram->SetRaster(DrawDeltaHistogram(b.deltas, a.deltas));
    // One range serves both the plot and its labels so that they agree; for example, a range of 5
    // gives "+5" and "-5".
    const double range = NeutralPlotRange(b.neutralRamp, a.neutralRamp);
    NeutralTop->setText(QString("+%1").arg(range));
    NeutralBottom->setText(QString("-%1").arg(range));
    Neutrals->SetRaster(DrawNeutralRamp(b.neutralRamp, a.neutralRamp, range));
}

}  // namespace huecast::app

/*
 * Runs the main window: it loads images and profiles, tests one pixel and processes pictures
 * through the A2B and B2A stages switched on by check boxes, or renders through a colour engine,
 * and it opens the tool windows. All of them share context_.workspace: the profile store with its
 * two decoded LUT records, the colour registers, the source raster, the loaded and saved byte
 * snapshots, and the edit history. A profile load reads the file, decodes both records of the
 * chosen pair, then resets both snapshots and the history. Every edit goes through RecordEdit,
 * which pushes the previous record and refreshes the views, the undo items and the title. The
 * title's star comes from comparing the current bytes with the saved snapshot. Drops and the
 * recent menu reach the same loaders as the buttons.
 */
#include "app/Tcm.h"

#include "app/FullSizeSave.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMenuBar>

#include "app/BusyCursor.h"
#include "app/CommandGuard.h"
#include "app/DroppedFile.h"
#include "app/RecentProfiles.h"
#include "app/SliceWindow.h"
#include "app/Tclutgen.h"
#include "app/Tcurve.h"
#include "app/Tproof.h"
#include "app/Treport.h"
#include "app/Ttextform.h"
#include "app/UpdateCommands.h"
#include "color/Pipelines.h"
#include "color/PixelTest.h"
#include "color/ProcessImage.h"
#include "color/StageTrace.h"
#include "color/StageWarnings.h"
#include "common/Errors.h"
#include "common/Messages.h"
#include "engine/RenderedView.h"
#include "imagefile/EmbeddedProfile.h"
#include "imagefile/ImageFormats.h"
#include "imagefile/ImageWriter.h"
#include "imagefile/LoadImage.h"
#include "imagefile/QtImageDecoder.h"
#include "profile/LutCodec.h"
#include "profile/LutWipe.h"
#include "profile/ProfileFile.h"
#include "profile/SavePath.h"
#include "profile/TagDetails.h"
#include "report/RoundTrip.h"

namespace huecast::app {
namespace {

// Profiles come as .icm and .icc, in either case; "All files" reaches one named otherwise.
constexpr const char* kMainTitle = "color space tester - HueCast";

// Pairs of "caption|patterns", one pair per line of the dialog's filter list.
constexpr const char* kProfileFilter = "ICC profiles|*.icm *.icc *.ICM *.ICC|All files|*";

// Range 0 to 255 with a typing limit of 0. All three sit on the top row at y 8, tinted with their
// channel's colour.
SpinEdit* ColourSpin(QWidget* parent, const char* name, int x, int value, const char* background) {
    auto* spin = new SpinEdit(parent, 0, 255, value, 0);
    spin->setObjectName(name);
    spin->setGeometry(x, 8, 73, 22);
    spin->setStyleSheet(QString("background-color: %1;").arg(background));
    return spin;
}

QCheckBox* StageBox(QWidget* parent, const char* name, const char* caption, int x, int y,
                    bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, 70, 17);
    box->setChecked(checked);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    return button;
}

}  // namespace

// The build order matters: BuildButtonShortcuts and SetTabOrder use widgets made by the steps
// before them. BuildMenu must run after the buttons exist and itself creates LAB1 and XYZ1 before
// BuildPcsModeGroup looks them up. FormCreate comes last and resets the workspace fields.
Tcm::Tcm(AppContext& context) : context_(context) {
    setObjectName("cm");
    setWindowTitle(kMainTitle);
    setGeometry(152, 123, 861, 654);
    QFont small = font();
    small.setPointSize(8);
    setFont(small);
    auto* client = new QWidget(this);
    client->setObjectName("client");
    client->setAutoFillBackground(true);
    QPalette grey = client->palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    client->setPalette(grey);
    setCentralWidget(client);
    BuildColourTest(client);
    BuildStageGroups(client);
    BuildImageControls(client);
    BuildMenu();
    BuildButtonShortcuts();
    SetTabOrder();
    setAcceptDrops(true);
    FormCreate();
}

// Button1, Button2, Button3, the spin edits, Button4, GroupBox1, Checka2bclut, GroupBox2,
// Button5. A group box takes no focus itself: Tab goes through its check boxes in its place.
void Tcm::SetTabOrder() {
    // Consecutive pairs are chained, so these 19 widgets take 18 setTabOrder calls. A widget left
    // out keeps its default place in the tab order.
    QWidget* const order[] = {
        Button1,        Button2,      Button3,      Spinred,       Spingreen,
        Spinblue,       Button4,      Intentpair,   Checka2bmtrx,  Checka2bintab,
        Checka2boutab,  Checka2bclut, Checkb2amtrx, Checkb2aintab, Checkb2aclut,
        Checkb2aouttab, Button5,      Processview,  Processintent,
    };
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void Tcm::BuildColourTest(QWidget* client) {
    Button3 = Button(client, "Button3", "Test pixel", {24, 8, 75, 25});
    connect(Button3, &QPushButton::clicked, this, &Tcm::Button3Click);
    Spinred = ColourSpin(client, "Spinred", 120, 200, "#ff6060");
    Spingreen = ColourSpin(client, "Spingreen", 208, 100, "#60ff60");
    Spinblue = ColourSpin(client, "Spinblue", 296, 50, "#8080ff");
    tagcntLab = new QLabel("Tag count", client);
    tagcntLab->setObjectName("tagcntLab");
    tagcntLab->move(400, 8);
    tagcntLab->adjustSize();
    Profname = new QLabel("Profname", client);
    Profname->setObjectName("Profname");
    Profname->move(400, 24);
    Profname->adjustSize();

    Button1 = Button(client, "Button1", "Load Image", {280, 80, 75, 25});
    connect(Button1, &QPushButton::clicked, this, &Tcm::Button1Click);
    Button2 = Button(client, "Button2", "PROCESS", {280, 112, 73, 25});
    connect(Button2, &QPushButton::clicked, this, &Tcm::Button2Click);
    Button4 = Button(client, "Button4", "Load profile", {408, 80, 113, 25});
    connect(Button4, &QPushButton::clicked, this, &Tcm::Button4Click);
    Button5 = Button(client, "Button5", "Build B2A 3D CLUT", {408, 112, 113, 25});
    connect(Button5, &QPushButton::clicked, this, &Tcm::Button5Click);
    // What PROCESS shows: the tester's stages, or the picture as the profile renders it through a
    // colour engine, with the intent of that rendering.
    Processview = new QComboBox(client);
    Processview->setObjectName("Processview");
    Processview->addItems({"tester", "rendered"});
    Processview->setGeometry(536, 112, 90, 25);
    Processview->setToolTip("PROCESS: the tester's stages, or rendered through Little CMS");
    Processintent = new QComboBox(client);
    Processintent->setObjectName("Processintent");
    Processintent->addItems({"0 perceptual", "1 colorimetric", "2 saturation"});
    Processintent->setGeometry(632, 112, 120, 25);
    Processintent->setToolTip("the intent of the rendered view");
    Processintent->setEnabled(false);
    // The intent applies only to the rendered view, index 1, so the combo is usable only there.
    connect(Processview, &QComboBox::currentIndexChanged, this,
            [this](int view) { Processintent->setEnabled(view == 1); });
    // Which pair of LUT tags the tester, the views, the wipes and Build Table work on.
    Intentpair = new QComboBox(client);
    Intentpair->setObjectName("Intentpair");
    Intentpair->addItems(
        {"A2B0/B2A0 perceptual", "A2B1/B2A1 colorimetric", "A2B2/B2A2 saturation"});
    Intentpair->setGeometry(536, 80, 216, 25);
    Intentpair->setToolTip("the pair of LUT tags every command works on");
    // Undo and Redo also change this index to bring back the pair of a step, and that runs
    // IntentpairChange too.
    connect(Intentpair, &QComboBox::currentIndexChanged, this, &Tcm::IntentpairChange);
}

void Tcm::IntentpairChange() {
    RunCommand(*context_.toolkit, this, activity::kNone, [this] {
        const int intent = Intentpair->currentIndex();
        ProfileStore& p = *context_.workspace.profile;
        // Equal when the pair is already decoded, for example after a load, which sets p.intent
        // from this combo. Nothing is switched again.
        if (intent == p.intent)
            return;
        const BusyCursor busy;
        // The edits of the pair left are written into the profile: a save keeps them, and
        // coming back decodes them again.
        SwitchIntent(p, intent, *context_.textform);
        // The views through the colour engine and the report follow the pair's intent.
        Processintent->setCurrentIndex(intent);
        context_.proof->Intent->setCurrentIndex(intent);
        context_.report->Intent->setCurrentIndex(intent);
        if (context_.slice->isVisible())
            context_.slice->DrawB2ASlice();
        // The undo items and every open view are refreshed, because the records now hold the other
        // pair's tables.
        UpdateUndoActions();
        RefreshRecordViews();
    });
}

void Tcm::BuildStageGroups(QWidget* client) {
    const QString silver = "QGroupBox { background-color: #c0c0c0; }";
    GroupBox1 = new QGroupBox("RGB to PCS", client);
    GroupBox1->setObjectName("GroupBox1");
    GroupBox1->setGeometry(24, 40, 81, 97);
    Checka2bmtrx = StageBox(GroupBox1, "Checka2bmtrx", "matrix", 8, 16, false);
    Checka2bintab = StageBox(GroupBox1, "Checka2bintab", "in table", 8, 32, false);
    Checka2boutab = StageBox(GroupBox1, "Checka2boutab", "out table", 8, 64, false);
    // This box sits on the window itself, over the group's empty third slot.
    Checka2bclut = StageBox(client, "Checka2bclut", "clut", 32, 88, false);

    GroupBox2 = new QGroupBox("PCS to RGB", client);
    GroupBox2->setObjectName("GroupBox2");
    GroupBox2->setGeometry(176, 40, 81, 97);
    Checkb2amtrx = StageBox(GroupBox2, "Checkb2amtrx", "matrix", 8, 16, false);
    // On start, all three B2A table stages are on and the B2A matrix and all A2B stages are off.
    Checkb2aintab = StageBox(GroupBox2, "Checkb2aintab", "in table", 8, 32, true);
    Checkb2aclut = StageBox(GroupBox2, "Checkb2aclut", "clut", 8, 48, true);
    Checkb2aouttab = StageBox(GroupBox2, "Checkb2aouttab", "out table", 8, 64, true);
    Checka2bclut->raise();
}

void Tcm::BuildImageControls(QWidget* client) {
    // Both pictures start 201 pixels square. LoadImage then fills Image1 with the fitted source
    // and moves Image2 beside it.
    Image1 = new ImageControl(client, 201, 201);
    Image1->setObjectName("Image1");
    Image1->move(16, 144);
    Image2 = new ImageControl(client, 201, 201);
    Image2->setObjectName("Image2");
    Image2->move(248, 144);
}

// The returned action lets callers add a shortcut or keep it, as with Undo1 and Redo1.
QAction* Tcm::AddAction(QMenu* menu, const char* name, const char* caption,
                        void (Tcm::*handler)()) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void Tcm::BuildMenu() {
    QMenu* file = menuBar()->addMenu("&File");
    AddAction(file, "Loadprofile1", "Load profile...", &Tcm::Button4Click);
    AddAction(file, "LoadImage1", "Load Image...", &Tcm::Button1Click);
    recentMenu_ = file->addMenu("Open Recent");
    recentMenu_->setObjectName("OpenRecent1");
    recentMenu_->setToolTipsVisible(true);
    // Filled again each time it opens: another run of HueCast may have loaded profiles since.
    connect(recentMenu_, &QMenu::aboutToShow, this, &Tcm::FillRecentMenu);
    // A first fill sets the menu's enabled state before it is ever opened.
    FillRecentMenu();
    AddAction(file, "Save1", "Save", &Tcm::Save1Click)->setShortcut(QKeySequence("Ctrl+S"));
    AddAction(file, "SaveImage1", "Save Image...", &Tcm::SaveImage1Click);
    AddAction(file, "SaveImageFull1", "Save Image at Full Size...", &Tcm::SaveImageFull1Click);
    file->addSeparator();
    QAction* quit = AddAction(file, "Quit1", "Quit", &Tcm::Quit1Click);
    quit->setShortcut(QKeySequence("Ctrl+Q"));
    QMenu* show = menuBar()->addMenu("&show");
    AddAction(show, "a2bin1", "a2b-in", &Tcm::a2bin1Click);
    AddAction(show, "a2bout1", "a2b-out", &Tcm::a2bout1Click);
    AddAction(show, "N2abslice1", "2ab-slice", &Tcm::N2abslice1Click);
    AddAction(show, "clutb2a1", "b2a-in", &Tcm::clutb2a1Click);
    AddAction(show, "b2aOut1", "b2a-Out", &Tcm::b2aOut1Click);
    AddAction(show, "slice1", "b2a-slice", &Tcm::slice1Click);
    AddAction(show, "roundtripreport1", "round-trip report", &Tcm::roundtripreport1Click);
    AddAction(show, "proof1", "proof", &Tcm::proof1Click);
    QMenu* edit = menuBar()->addMenu("&edit");
    QMenu* wipe = edit->addMenu("wipe");
    AddAction(wipe, "a2bInLUT1", "a2b In LUT", &Tcm::a2bInLUT1Click);
    AddAction(wipe, "a2bOutLUT1", "a2b Out LUT", &Tcm::a2boutLUT1Click);
    AddAction(wipe, "b2aInLUT1", "b2a In LUT", &Tcm::b2aInLUT1Click);
    AddAction(wipe, "b2aOutLUT1", "b2a Out LUT", &Tcm::b2aOutLUT1Click);
    AddAction(edit, "b2a3dCLUT1", "b2a3dCLUT", &Tcm::b2a3dCLUT1Click);
    edit->addSeparator();
    // Kept as members, so UpdateUndoActions can rename and enable them after every edit, undo or
    // load.
    Undo1 = AddAction(edit, "Undo1", "Undo", &Tcm::Undo1Click);
    Undo1->setShortcut(QKeySequence("Ctrl+Z"));
    Redo1 = AddAction(edit, "Redo1", "Redo", &Tcm::Redo1Click);
    Redo1->setShortcut(QKeySequence("Ctrl+Shift+Z"));
    // Undo, redo and quit work from every HueCast window: after Build Table the generator
    // window has the focus.
    for (QAction* everywhere : {Undo1, Redo1, quit})
        everywhere->setShortcutContext(Qt::ApplicationShortcut);
    UpdateUndoActions();
    QMenu* debug = menuBar()->addMenu("&debug");
    AddAction(debug, "LAB1", "LAB", &Tcm::LAB1Click);
    AddAction(debug, "XYZ1", "XYZ", &Tcm::XYZ1Click);
    AddAction(debug, "details1", "details", &Tcm::details1Click);
    // Checked, "Test pixel" also shows the registers after every stage of both pipelines.
    tracestages1 = debug->addAction("trace stages");
    tracestages1->setObjectName("tracestages1");
    tracestages1->setCheckable(true);
    QMenu* about = menuBar()->addMenu("&About");
    AddAction(about, "CheckUpdate1", "Check Update", &Tcm::Button6Click);
    AddAction(about, "About2", "Version", &Tcm::About1Click);
    // Must follow the creation of LAB1 and XYZ1, because findChild would return nothing before.
    BuildPcsModeGroup();
}

// LAB and XYZ are one choice: the checked item shows the mode the formulas use.
void Tcm::BuildPcsModeGroup() {
    auto* group = new QActionGroup(this);
    group->setObjectName("PcsModeGroup");
    group->setExclusive(true);
    for (const char* name : {"LAB1", "XYZ1"}) {
        QAction* mode = findChild<QAction*>(name);
        mode->setCheckable(true);
        group->addAction(mode);
    }
    // The checks show the registers' mode as it is when the menu is built. LAB1Click and XYZ1Click
    // then keep the registers in step with the group's single choice.
    findChild<QAction*>("LAB1")->setChecked(context_.workspace.registers.LabMode);
    findChild<QAction*>("XYZ1")->setChecked(!context_.workspace.registers.LabMode);
}

// The main buttons' keys, active while the main window is: the button itself runs, as if clicked.
void Tcm::BuildButtonShortcuts() {
    const std::pair<QPushButton*, const char*> keys[] = {
        {Button4, "Ctrl+O"}, {Button1, "Ctrl+I"}, {Button3, "Ctrl+T"}, {Button2, "Ctrl+P"}};
    for (auto [button, key] : keys) {
        auto* action = new QAction(this);
        action->setObjectName(button->objectName() + "Key");
        action->setShortcut(QKeySequence(key));
        // Triggering the key clicks the button, so it runs the same handler as a mouse click,
        // RunCommand included.
        connect(action, &QAction::triggered, button, &QPushButton::click);
        addAction(action);
        const QString keyText = action->shortcut().toString(QKeySequence::NativeText);
        // The tooltip names the key in the platform's own notation, for example "Load profile
        // (Ctrl+O)".
        button->setToolTip(QString("%1 (%2)").arg(button->text(), keyText));
    }
}

void Tcm::FormCreate() {
    Workspace& ws = context_.workspace;
    // The working directory at start is where SaveProfile reads and writes the remembered save
    // folder.
    ws.startupFolder = std::filesystem::current_path();
    ws.updateAddress = DefaultUpdateAddress();
    ws.source = Raster{};
    ws.registers.LabMode = true;
    ws.profile->buffer.TagCount = 0;
}

void Tcm::closeEvent(QCloseEvent* event) {
    if (!ConfirmUnsavedEdits("closing"))
        return event->ignore();
    QMainWindow::closeEvent(event);
    // FormClose runs only when the base class accepted the close, so a refused close leaves the
    // other windows open.
    if (event->isAccepted())
        FormClose();
}

void Tcm::FormClose() {
    // The application ends when its last window closes; an open log, view or generator window
    // must not keep it running without its main window.
    for (QWidget* window : std::initializer_list<QWidget*>{
             context_.textform, context_.curve, context_.slice, context_.labslice, context_.clutgen,
             context_.report, context_.proof})
        if (window)
            window->close();
    // Clears the source picture once the other windows are closed.
    context_.workspace.source = Raster{};
}

void Tcm::dragEnterEvent(QDragEnterEvent* event) {
    const std::optional<QString> path = DroppedLocalFile(*event->mimeData());
    // The drop is offered only for a single local file whose kind is a profile or an image.
    // Anything else shows as refused while dragging.
    if (path && KindOfDroppedFile(*path) != DroppedKind::kNone)
        event->acceptProposedAction();
}

void Tcm::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = DroppedLocalFile(*event->mimeData());
    const DroppedKind kind = path ? KindOfDroppedFile(*path) : DroppedKind::kNone;
    if (kind == DroppedKind::kNone)
        return;
    event->acceptProposedAction();
    // Loaded once the drop is over: a box the load shows must not keep the dragging
    // application waiting.
    QMetaObject::invokeMethod(
        this,
        [this, file = path->toStdString(), kind] {
            if (kind == DroppedKind::kProfile)
                OpenProfile(file);
            else
                OpenImage(file);
        },
        Qt::QueuedConnection);
}

// Drops on another window are handled by this window's eventFilter, so they load just as drops on
// the main window do.
void Tcm::TakeDropsFor(QWidget* window) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
}

bool Tcm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::DragEnter) {
        dragEnterEvent(static_cast<QDragEnterEvent*>(event));
        // Returning true keeps the watched window from handling the drag or drop itself.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        dropEvent(static_cast<QDropEvent*>(event));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

StageSwitches Tcm::A2BStages() const {
    // The order is matrix, in table, clut, out table. The check boxes' screen layout puts the A2B
    // clut box below out table, so the order follows the pipeline, not the screen.
    return {Checka2bmtrx->isChecked(), Checka2bintab->isChecked(), Checka2bclut->isChecked(),
            Checka2boutab->isChecked()};
}

StageSwitches Tcm::B2AStages() const {
    return {Checkb2amtrx->isChecked(), Checkb2aintab->isChecked(), Checkb2aclut->isChecked(),
            Checkb2aouttab->isChecked()};
}

void Tcm::WarnIfStagesMissTables(bool withB2A) {
    const std::string warning =
        UnusableStagesMessage(*context_.workspace.profile, A2BStages(),
                              withB2A ? std::optional(B2AStages()) : std::nullopt);
    if (!warning.empty())
        context_.toolkit->ShowMessage(warning);
}

void Tcm::Button3Click() {
    RunCommand(*context_.toolkit, this, activity::kNone, [this] {
        const bool trace = tracestages1->isChecked();
        WarnIfStagesMissTables(trace);
        Workspace& ws = context_.workspace;
        const std::array<int, 3> rgb = {Spinred->value(), Spingreen->value(), Spinblue->value()};
        // RunPixelTest changes ws.registers, so the trace starts from a copy taken before the test
        // and replays both pipelines from there.
        const ColorRegisters before = ws.registers;
        RunPixelTest(ws.registers, ws.profile->a2b, A2BStages(), rgb, *context_.textform);
        if (trace) {
            const PipelineSetup setup{ws.profile->a2b, A2BStages(), ws.profile->b2a, B2AStages()};
            for (const std::string& line : TraceStages(before, rgb, setup))
                context_.textform->Append(line);
        }
    });
}

void Tcm::Button1Click() {
    RunCommand(*context_.toolkit, this, activity::kLoadingImage, [this] {
        // Every readable image in any letter case first, the classic filters, then any file.
        const std::string filter = "All images|" + AllImagesPattern() +
                                   "|bitmap|*.bmp|jpeg|*.jpg|Ping|*.png|Tif|*.tif|All files|*";
        const auto path = context_.toolkit->OpenFileDialog({filter, "jpg", "", ""});
        // A cancelled dialog passes no path, and LoadImage then shows the loaded image again.
        LoadImage(path);
    });
}

void Tcm::OpenImage(const std::string& path) {
    // The path is captured by reference. The caller's string must live until RunCommand returns,
    // as the queued drop lambda's copy does.
    RunCommand(*context_.toolkit, this, activity::kLoadingImage,
               [this, &path] { LoadImage(path); });
}

// Reads `path` when there is one, then shows the source raster fitted; after a cancelled
// dialog the image already loaded is shown afresh. A file that fails or holds no picture
// changes nothing: the source, both pictures and so Save Image stay as they were.
void Tcm::LoadImage(const std::optional<std::string>& path) {
    const BusyCursor busy;
    Workspace& ws = context_.workspace;
    if (path) {
        // The reader's own refusals ("Cant read compressed ...") name the file in the detail.
        class ImageMessages : public MessageSink {
          public:
            ImageMessages(Toolkit& toolkit, std::string detail)
                : toolkit_(toolkit), detail_(std::move(detail)) {}
            void ShowMessage(std::string_view text) override {
                toolkit_.ShowMessageBox(text, detail_);
            }

          private:
            Toolkit& toolkit_;
            std::string detail_;
        } messages(*context_.toolkit, FileFailureDetail(activity::kLoadingImage, *path));
        Raster loaded;
        try {
            // IoError is caught first and passes through unchanged. Any other HueCastError is
            // thrown again with the file named in its detail.
            LoadRasterFromFile(*path, loaded, messages);
        } catch (const IoError&) {
            throw;
        } catch (const HueCastError& e) {
            // A decoder's refusal ("Unsupported image type .gif") names the file in the detail.
            throw DetailedError(e.what(), FileFailureDetail(activity::kLoadingImage, *path));
        }
        // An empty result returns before ws.source changes, so the previous picture and its
        // profile stay in place.
        if (loaded.empty())
            return;
        ws.source = std::move(loaded);
        // What the picture's colours mean, for the proof; a profile that cannot be read is
        // as none, and the proof says it takes the picture as sRGB.
        try {
            ws.sourceProfile = ReadEmbeddedProfile(*path);
        } catch (const HueCastError&) {
            // Clearing, rather than keeping the previous picture's profile, stops an old profile
            // from being applied to the new picture.
            ws.sourceProfile.clear();
        }
    }
    if (ws.source.empty())
        return;
    Image1->SetRaster(FitIntoBox(ws.source));
    // Image2 goes 10 pixels right of the fitted Image1, whose width changes with the picture's
    // proportions, and starts as its copy.
    Image2->move(Image1->x() + Image1->width() + 10, Image1->y());
    Image2->SetRaster(Image1->raster());
    context_.proof->RefreshIfShown();
}

void Tcm::Button2Click() {
    RunCommand(*context_.toolkit, this, activity::kNone, [this] {
        Workspace& ws = context_.workspace;
        // PROCESS works on Image1's fitted raster, not on the full-size source. Save Image at Full
        // Size covers the full size.
        if (Image1->raster().empty())
            return context_.toolkit->ShowMessage(msg::kNoImageLoaded);
        Raster processed;
        if (Processview->currentIndex() == 1) {
            if (!ProfileLoaded(*ws.profile))
                return context_.toolkit->ShowMessage("No profile loaded: nothing to render");
            const BusyCursor busy;
            try {
                // The engine gets the profile's current bytes, unsaved edits included, with the
                // intent chosen in Processintent.
                RenderedView(CurrentProfileBytes(*ws.profile), Processintent->currentIndex())
                    .Render(Image1->raster(), processed);
            } catch (const EngineError& e) {
                // The engine's message is kept and the profile path added as its detail.
                throw DetailedError(e.what(), "Profile: " + ws.profilePath);
            }
            Image2->SetRaster(std::move(processed));
            return;
        }
        WarnIfStagesMissTables(true);
        const BusyCursor busy;
        // Unlike the pixel test, the run is given ws.registers itself, not a copy.
        ProcessRaster(ws.registers, {ws.profile->a2b, A2BStages(), ws.profile->b2a, B2AStages()},
                      Image1->raster(), processed);
        Image2->SetRaster(std::move(processed));
    });
}

void Tcm::Button4Click() {
    RunCommand(*context_.toolkit, this, activity::kLoadingProfile, [this] {
        const auto path = context_.toolkit->OpenFileDialog({kProfileFilter, "icm", "", ""});
        if (path)
            LoadProfile(*path);
    });
}

void Tcm::OpenProfile(const std::string& path) {
    RunCommand(*context_.toolkit, this, activity::kLoadingProfile,
               [this, &path] { LoadProfile(path); });
}

void Tcm::LoadProfile(const std::string& path) {
    // Asked before anything is read, so Cancel, or a save that wrote nothing, leaves the current
    // profile untouched.
    if (!ConfirmUnsavedEdits("loading another profile"))
        return;
    const BusyCursor busy;
    ProfileStore& p = *context_.workspace.profile;
    Ttextform& log = *context_.textform;
    ReadProfileFile(path, p.buffer, log);
    tagcntLab->setText(QString("Tag Count = %1").arg(p.buffer.TagCount));
    tagcntLab->adjustSize();
    Profname->setText("Profile - " + QString::fromStdString(path));
    Profname->adjustSize();
    // The intent is set before the tags are named, so B2ATag and A2BTag name the pair now chosen
    // in Intentpair.
    p.intent = Intentpair->currentIndex();
    DecodeLut(p.buffer, p.b2a, p.B2ATag(), log);
    // The slice windows get pointers into the store; each load decodes into the same records
    // again.
    context_.slice->SetRecord(&p.b2a);
    context_.slice->DrawB2ASlice();
    DecodeLut(p.buffer, p.a2b, p.A2BTag(), log);
    context_.labslice->SetRecord(&p.a2b);
    // The views already open follow the new profile at once, not at the next edit.
    if (context_.labslice->isVisible())
        context_.labslice->DrawA2BSlice();
    context_.curve->ReplotIfShown();
    log.Append(msg::kDone);
    // Both snapshots are taken from the freshly decoded profile and are equal, so the title shows
    // no star. The round-trip report and ConfirmSharedSave compare later bytes with
    // loadedProfileBytes.
    context_.workspace.loadedProfileBytes = CurrentProfileBytes(p);
    context_.workspace.savedProfileBytes = context_.workspace.loadedProfileBytes;
    context_.workspace.profilePath = path;
    // Undo steps hold records of the previous profile, so they cannot apply to this one.
    context_.workspace.history.Clear();
    UpdateUndoActions();
    UpdateTitle();
    context_.report->RefreshIfShown(context_.workspace.loadedProfileBytes, p);
    context_.proof->RefreshIfShown();
    // Runs after the load has succeeded, so a profile that fails to read is never added to the
    // list.
    RememberRecentProfile(path);
}

void Tcm::RememberRecentProfile(const std::string& path) {
    const std::filesystem::path& folder = context_.workspace.settingsFolder;
    try {
        // The stored list is read, the path moved or added to its front, and the result written
        // back.
        WriteRecentProfiles(
            folder, WithRecentFirst(ReadRecentProfiles(folder), QString::fromStdString(path)));
    } catch (const IoError& e) {
        // The profile is loaded; only the list could not be kept. The log says so, no box.
        context_.textform->Append("Open Recent not updated: " + e.path() + ": " + e.what());
    }
    FillRecentMenu();
}

// One item per recent profile, "&1 path" to "&8 path"; the menu is disabled while there is none.
void Tcm::FillRecentMenu() {
    // An item may be running the load that refills the menu: it goes once that is over.
    for (QAction* old : recentMenu_->actions()) {
        recentMenu_->removeAction(old);
        // Detaching removes the item from the menu at once. deleteLater frees it only after the
        // event that may still be running from it.
        old->setParent(nullptr);
        old->deleteLater();
    }
    const QStringList recent = ReadRecentProfiles(context_.workspace.settingsFolder);
    for (qsizetype i = 0; i < recent.size(); ++i) {
        // A long path is cut in its middle to a readable width; the whole path is the status tip.
        const QFontMetrics metrics(recentMenu_->font());
        QString caption =
            metrics.elidedText(recent[i], Qt::ElideMiddle, 60 * metrics.averageCharWidth());
        QAction* item =
            recentMenu_->addAction(QString("&%1 %2").arg(i + 1).arg(caption.replace("&", "&&")));
        item->setStatusTip(recent[i]);
        item->setToolTip(recent[i]);
        item->setObjectName(QString("Recent%1").arg(i + 1));
        item->setData(recent[i]);
        connect(item, &QAction::triggered, this,
                [this, path = recent[i].toStdString()] { OpenProfile(path); });
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

void Tcm::Button5Click() {
    // The button and the edit menu item both show and raise the generator window.
    b2a3dCLUT1Click();
}

void Tcm::b2a3dCLUT1Click() {
    context_.clutgen->show();
    context_.clutgen->raise();
}

void Tcm::Save1Click() {
    SaveProfileCommand();
}

// The result tells ConfirmUnsavedEdits whether a file was written. A cancelled dialog or a failed
// save gives false, which stops the close or the load.
bool Tcm::SaveProfileCommand() {
    bool saved = false;
    RunCommand(*context_.toolkit, this, activity::kSaving,
               [this, &saved] { saved = SaveProfile(); });
    return saved;
}

bool Tcm::SaveProfile() {
    Workspace& ws = context_.workspace;
    bool written = false;
    // Without a profile the buffer is empty: saving it would turn the chosen file into 0 bytes.
    if (!ProfileLoaded(*ws.profile)) {
        context_.toolkit->ShowMessage(msg::kNothingToSave);
        return false;
    }
    if (!ConfirmSharedSave())
        return false;
    // The records are written into the buffer before the dialog, so what is saved is the edited
    // profile.
    EncodeProfile(*ws.profile);
    std::string remembered;
    // The remembered folder is shown in a box and then passed as the dialog's starting place.
    if (const auto saved = ReadSavePath(ws.startupFolder)) {
        remembered = *saved;
        context_.toolkit->ShowMessage(remembered);
    }
    const auto path = context_.toolkit->SaveFileDialog({"", "ICM", "hack", remembered});
    if (path) {
        // After a save, the file's folder becomes the remembered one.
        remembered = std::filesystem::path(*path).parent_path().string();
        context_.toolkit->ShowMessage(remembered);
        const BusyCursor busy;
        SaveProfileFile(*path, ws.profile->buffer);
        context_.textform->Show();
        context_.textform->Append("Profile saved: " + *path + " (" +
                                  std::to_string(ws.profile->buffer.ProfileSize) + " bytes)");
        // From now on HasUnsavedEdits compares with these bytes, so the star goes until the next
        // edit.
        ws.savedProfileBytes = ws.profile->buffer.bytes;
        UpdateTitle();
        written = true;
    }
    // Written even after a cancelled dialog, in which case it keeps the folder read before, or an
    // empty one when there was none.
    WriteSavePath(ws.startupFolder, remembered);
    return written;
}

bool Tcm::HasUnsavedEdits() const {
    const Workspace& ws = context_.workspace;
    // Edits are unsaved when the current bytes differ from the last save, or from the load if
    // nothing was saved since. Without a profile there are never unsaved edits.
    return ProfileLoaded(*ws.profile) && CurrentProfileBytes(*ws.profile) != ws.savedProfileBytes;
}

// "p.icm - color space tester - HueCast", with a star after the name while edits are unsaved.
void Tcm::UpdateTitle() {
    const Workspace& ws = context_.workspace;
    if (!ProfileLoaded(*ws.profile))
        return setWindowTitle(kMainTitle);
    const QString name =
        QString::fromStdString(std::filesystem::path(ws.profilePath).filename().string());
    // "[*]" is Qt's placeholder for the modified mark. A name that itself holds "[*]" has it
    // doubled, which Qt shows as the literal text.
    setWindowTitle(QString(name).replace("[*]", "[*][*]") + "[*] - " + kMainTitle);
    setWindowModified(HasUnsavedEdits());
}

// before completes the question, for example "p.icm has unsaved edits. Save them before closing?".
bool Tcm::ConfirmUnsavedEdits(const char* before) {
    if (!HasUnsavedEdits())
        return true;
    const std::string name =
        std::filesystem::path(context_.workspace.profilePath).filename().string();
    const std::string question = name + " has unsaved edits. Save them before " + before + "?";
    switch (context_.toolkit->AskSaveDiscardCancel(question)) {
        case UnsavedAnswer::kSave:
            return SaveProfileCommand();
        case UnsavedAnswer::kDiscard:
            return true;
        // Cancel, or any other answer, stops the caller's action.
        default:
            return false;
    }
}

void Tcm::SaveImage1Click() {
    RunCommand(*context_.toolkit, this, activity::kSavingImage, [this] {
        // Image2 holds the processed picture, or a copy of the loaded one before PROCESS.
        const Raster& picture = Image2->raster().empty() ? Image1->raster() : Image2->raster();
        if (picture.empty())
            return context_.toolkit->ShowMessage(msg::kNoImageToSave);
        const auto path =
            context_.toolkit->SaveFileDialog({SaveImageFilter(), "png", "processed", ""});
        if (!path)
            return;
        const BusyCursor busy;
        WriteImageFile(picture, *path, ImageWriteOptions{});
    });
}

void Tcm::SaveImageFull1Click() {
    RunCommand(*context_.toolkit, this, activity::kSavingImage, [this] {
        Workspace& ws = context_.workspace;
        // Full size works from the source as read, not from either picture on screen.
        if (ws.source.empty())
            return context_.toolkit->ShowMessage(msg::kNoImageToSave);
        // The view PROCESS shows, over the picture as it was read.
        if (Processview->currentIndex() == 1) {
            if (!ProfileLoaded(*ws.profile))
                return context_.toolkit->ShowMessage("No profile loaded: nothing to render");
            // The view is built before any file is written, so an engine error names the profile
            // and stops the save before it starts.
            std::optional<RenderedView> view;
            try {
                view.emplace(CurrentProfileBytes(*ws.profile), Processintent->currentIndex());
            } catch (const EngineError& e) {
                throw DetailedError(e.what(), "Profile: " + ws.profilePath);
            }
            // The rendered view ignores the row offset and channel order the band callback
            // supplies.
            return SaveFullSize(context_, [&view](Raster& band, int rows, int, ChannelOrder) {
                view->RenderRows(band, rows);
            });
        }
        WarnIfStagesMissTables(true);
        // The pixel test's registers stay as they are: the run works on a copy.
        ColorRegisters registers = ws.registers;
        // The converter is given the source's full width and height, and each band tells it which
        // image row it starts at.
        RasterConverter converter(registers,
                                  {ws.profile->a2b, A2BStages(), ws.profile->b2a, B2AStages()},
                                  ws.source.width, ws.source.height);
        SaveFullSize(context_,
                     [&converter](Raster& band, int rows, int imageRow, ChannelOrder order) {
                         converter.ConvertBand(band, rows, imageRow, order);
                     });
    });
}

// A view of a record without the tables it draws stays empty: a box says which tag and why.
void Tcm::SayWhenNothingToDraw(bool nothing, const std::string& signature, const char* missing) {
    if (nothing)
        context_.toolkit->ShowMessage(
            NothingToDrawMessage(*context_.workspace.profile, signature, missing));
}

void Tcm::PlotTables(const LutRecord& record, const std::string& signature, bool input) {
    if (input)
        context_.curve->PlotInputTables(record);
    else
        context_.curve->PlotOutputTables(record);
    // The box appears only when the record has no tables on the chosen side; the curve window is
    // plotted either way.
    SayWhenNothingToDraw(!(input ? record.HasInTables() : record.HasOutTables()), signature,
                         input ? " has no input table entries" : " has no output table entries");
}

void Tcm::a2bin1Click() {
    PlotTables(context_.workspace.profile->a2b, context_.workspace.profile->A2BTag(), true);
}
void Tcm::a2bout1Click() {
    PlotTables(context_.workspace.profile->a2b, context_.workspace.profile->A2BTag(), false);
}
void Tcm::clutb2a1Click() {
    PlotTables(context_.workspace.profile->b2a, context_.workspace.profile->B2ATag(), true);
}
void Tcm::b2aOut1Click() {
    PlotTables(context_.workspace.profile->b2a, context_.workspace.profile->B2ATag(), false);
}

void Tcm::N2abslice1Click() {
    context_.labslice->SetLayerToZero();
    context_.labslice->SetRecord(&context_.workspace.profile->a2b);
    context_.labslice->DrawA2BSlice();
    // An empty slice image after drawing is what tells that the tag has no CLUT to show.
    SayWhenNothingToDraw(context_.labslice->Image1->raster().empty(),
                         context_.workspace.profile->A2BTag(), " has no CLUT");
}

void Tcm::slice1Click() {
    context_.slice->SetRecord(&context_.workspace.profile->b2a);
    context_.slice->SetLayerToZero();
    context_.slice->DrawB2ASlice();
    SayWhenNothingToDraw(context_.slice->Image1->raster().empty(),
                         context_.workspace.profile->B2ATag(), " has no CLUT");
}

void Tcm::Wipe(LutRecord& record, const std::string& signature, bool inputTables) {
    // A missing or refused tag has no tables to wipe: say why and change nothing.
    if (const std::string why = WhyRecordIsEmpty(*context_.workspace.profile, signature);
        !why.empty()) {
        context_.toolkit->ShowMessage(why + ", nothing to wipe");
        return;
    }
    context_.toolkit->ShowMessage(WipeMessage(record));
    // The copy is taken after the box and before the wipe, so undo brings back the tables as they
    // were.
    const auto before = std::make_unique<LutRecord>(record);
    if (inputTables)
        WipeInLut(record);
    else
        WipeOutLut(record);
    const int entries = inputTables ? record.inEntries : record.outEntries;
    context_.textform->Show();
    // For example, "B2A0 input tables wiped to the identity (256 entries each)" for a table of 256
    // entries.
    if (record.HasTagElements())
        context_.textform->Append(std::string(signature) + (inputTables ? " input" : " output") +
                                  " curves wiped to the identity in their own forms");
    else
        context_.textform->Append(std::string(signature) + (inputTables ? " input" : " output") +
                                  " tables wiped to the identity (" + std::to_string(entries) +
                                  " entries each)");
    // Whether the record is the A2B one is told from its address in the profile store, which names
    // the step and its kind.
    const bool a2b = &record == &context_.workspace.profile->a2b;
    RecordEdit(
        std::string("wipe ") + (a2b ? "a2b" : "b2a") + (inputTables ? " In LUT" : " Out LUT"),
        a2b ? RecordKind::kA2B : RecordKind::kB2A, *before);
}

// Also reached from the generator window's Build Table. Refreshing the title afterwards lets the
// star follow the edit.
void Tcm::RecordEdit(const std::string& name, RecordKind kind, const LutRecord& before) {
    context_.workspace.history.Push(name, kind, before, *context_.workspace.profile);
    UpdateUndoActions();
    RefreshRecordViews();
    UpdateTitle();
}

// The items name the step they take back or do again: "Undo Build Table".
void Tcm::UpdateUndoActions() {
    const EditHistory& history = context_.workspace.history;
    Undo1->setEnabled(history.CanUndo());
    Undo1->setText(history.CanUndo() ? QString::fromStdString("Undo " + history.UndoName())
                                     : "Undo");
    Redo1->setEnabled(history.CanRedo());
    Redo1->setText(history.CanRedo() ? QString::fromStdString("Redo " + history.RedoName())
                                     : "Redo");
}

// The windows that show a record follow its changes: the slices and the curve when they are
// showing, and the report.
void Tcm::RefreshRecordViews() {
    if (context_.slice->isVisible())
        context_.slice->DrawB2ASlice();
    if (context_.labslice->isVisible())
        context_.labslice->DrawA2BSlice();
    context_.curve->ReplotIfShown();
    context_.report->RefreshIfShown(context_.workspace.loadedProfileBytes,
                                    *context_.workspace.profile);
    context_.proof->RefreshIfShown();
}

void Tcm::Undo1Click() {
    EditHistory& history = context_.workspace.history;
    // A step made on another pair of tags brings that pair back first.
    if (const int intent = history.UndoIntent(); intent >= 0)
        Intentpair->setCurrentIndex(intent);
    // The name is read before undoing, because afterwards UndoName names the step below this one.
    const std::string name = history.UndoName();
    // A false result leaves the log, the items and the views as they were.
    if (!history.Undo(*context_.workspace.profile))
        return;
    context_.textform->Append("Undo " + name);
    UpdateUndoActions();
    RefreshRecordViews();
    UpdateTitle();
}

void Tcm::Redo1Click() {
    EditHistory& history = context_.workspace.history;
    if (const int intent = history.RedoIntent(); intent >= 0)
        Intentpair->setCurrentIndex(intent);
    const std::string name = history.RedoName();
    if (!history.Redo(*context_.workspace.profile))
        return;
    context_.textform->Append("Redo " + name);
    UpdateUndoActions();
    RefreshRecordViews();
    UpdateTitle();
}

void Tcm::proof1Click() {
    RunCommand(*context_.toolkit, this, activity::kNone, [this] {
        const BusyCursor busy;
        context_.proof->show();
        context_.proof->raise();
        // Refreshed on every request, so the proof follows the current profile and picture even
        // when it was already open.
        context_.proof->Refresh();
    });
}

void Tcm::roundtripreport1Click() {
    RunCommand(*context_.toolkit, this, activity::kNone, [this] {
        const BusyCursor busy;
        context_.report->show();
        context_.report->raise();
        // The report compares the bytes as loaded with the profile now held.
        context_.report->Refresh(context_.workspace.loadedProfileBytes,
                                 *context_.workspace.profile);
    });
}

// Profiling tools point several intents at one table: saving an edit of it edits them all. One
// question per save names them; Cancel ends the save before anything is written.
bool Tcm::ConfirmSharedSave() {
    const Workspace& ws = context_.workspace;
    const std::vector<uint8_t> now = CurrentProfileBytes(*ws.profile);
    std::string question;
    // Every LUT tag, as the pairs left keep their edits in the profile too; a table shared by
    // several tags is named once, by the first of them.
    std::vector<std::string> named;
    // Every intent and both directions are visited, since pairs left earlier keep their edits in
    // the buffer.
    for (int intent = 0; intent < kIntentCount; ++intent)
        for (const std::string& signature :
             {LutTagName("A2B", intent), LutTagName("B2A", intent)}) {
            // A tag is skipped when its data is unchanged since the load or when an earlier tag
            // sharing its data was already named. For example, if A2B0 and A2B1 share one table
            // and it changed, only A2B0 gives a warning.
            if (std::find(named.begin(), named.end(), signature) != named.end() ||
                !TagDataChanged(ws.profile->buffer, signature, ws.loadedProfileBytes, now))
                continue;
            const std::string warning = SharedSaveWarning(ws.profile->buffer, signature);
            if (!warning.empty())
                question += (question.empty() ? "" : "\n") + warning;
            const std::vector<std::string> sharing = TagsSharingData(ws.profile->buffer, signature);
            named.insert(named.end(), sharing.begin(), sharing.end());
        }
    // With no shared changed table, the save goes on without a question.
    return question.empty() || context_.toolkit->AskToProceed(question, "Save");
}

void Tcm::a2bInLUT1Click() {
    Wipe(context_.workspace.profile->a2b, context_.workspace.profile->A2BTag(), true);
}
void Tcm::a2boutLUT1Click() {
    Wipe(context_.workspace.profile->a2b, context_.workspace.profile->A2BTag(), false);
}
void Tcm::b2aInLUT1Click() {
    Wipe(context_.workspace.profile->b2a, context_.workspace.profile->B2ATag(), true);
}
void Tcm::b2aOutLUT1Click() {
    Wipe(context_.workspace.profile->b2a, context_.workspace.profile->B2ATag(), false);
}

void Tcm::details1Click() {
    Ttextform& log = *context_.textform;
    log.Show();
    for (const std::string& line : TagDetailLines(*context_.workspace.profile))
        log.Append(line);
}

// Closing the main window ends the program (FormClose).
void Tcm::Quit1Click() {
    // close() goes through closeEvent, so unsaved edits are asked about as on any other close.
    close();
}

void Tcm::LAB1Click() {
    // The choice changes only the registers' mode, which the pixel test and PROCESS use from then
    // on.
    context_.workspace.registers.LabMode = true;
}
void Tcm::XYZ1Click() {
    context_.workspace.registers.LabMode = false;
}

void Tcm::Button6Click() {
    // The update check runs with the whole context, inside RunCommand under the
    // checking-for-updates activity.
    RunCommand(*context_.toolkit, this, activity::kCheckingForUpdates,
               [this] { RunUpdateCheck(context_); });
}

void Tcm::About1Click() {
    RunCommand(*context_.toolkit, this, activity::kNone, [this] { ShowProgramVersion(context_); });
}

}  // namespace huecast::app

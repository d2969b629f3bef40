#include "app/HueCastApp.h"

#include "app/DroppedFile.h"

namespace huecast::app {

HueCastApp::HueCastApp(Toolkit* toolkit, std::filesystem::path settingsFolder) {
    if (!toolkit) {
        qtToolkit_ = std::make_unique<QtToolkit>();
        toolkit = qtToolkit_.get();
    }
    context.toolkit = toolkit;
    context.workspace.settingsFolder = std::move(settingsFolder);
    cm = std::make_unique<Tcm>(context);
    context.cm = cm.get();
    yesorno = std::make_unique<TYesorno>(cm.get());
    context.yesorno = yesorno.get();
    textform = std::make_unique<Ttextform>();
    context.textform = textform.get();
    cm->TakeDropsFor(textform.get());
    curve = std::make_unique<Tcurve>();
    context.curve = curve.get();
    slice = std::make_unique<Tslice>();
    context.slice = slice.get();
    labslice = std::make_unique<Tlabslice>(context.workspace.registers);
    context.labslice = labslice.get();
    clutgen = std::make_unique<Tclutgen>(context);
    context.clutgen = clutgen.get();
    report = std::make_unique<Treport>();
    context.report = report.get();
    proof = std::make_unique<Tproof>(context);
    context.proof = proof.get();
    if (qtToolkit_)
        qtToolkit_->SetWindows(cm.get(), yesorno.get());
}

// The names are the bytes the system gave: a name that is not UTF-8 opens as it is.
void HueCastApp::OpenFromCommandLine(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return;
    const std::string& path = arguments.front();
    switch (KindOfDroppedFile(QString::fromLocal8Bit(path))) {
        case DroppedKind::kImage:
            cm->OpenImage(path);
            break;
        default:
            // A profile, or anything else: Load profile says what is wrong with it.
            cm->OpenProfile(path);
            break;
    }
}

HueCastApp::~HueCastApp() {
    // The dialog is a child of the main window; let the main window's destructor free it.
    yesorno.release();
}

}  // namespace huecast::app

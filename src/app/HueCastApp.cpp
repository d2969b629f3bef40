#include "app/HueCastApp.h"

namespace huecast::app {

HueCastApp::HueCastApp(Toolkit* toolkit) {
    if (!toolkit) {
        qtToolkit_ = std::make_unique<QtToolkit>();
        toolkit = qtToolkit_.get();
    }
    context.toolkit = toolkit;
    cm = std::make_unique<Tcm>(context);
    context.cm = cm.get();
    yesorno = std::make_unique<TYesorno>(cm.get());
    context.yesorno = yesorno.get();
    textform = std::make_unique<Ttextform>();
    context.textform = textform.get();
    curve = std::make_unique<Tcurve>();
    context.curve = curve.get();
    slice = std::make_unique<Tslice>();
    context.slice = slice.get();
    labslice = std::make_unique<Tlabslice>(context.workspace.registers);
    context.labslice = labslice.get();
    clutgen = std::make_unique<Tclutgen>(context);
    context.clutgen = clutgen.get();
    if (qtToolkit_) qtToolkit_->SetWindows(cm.get(), yesorno.get());
}

HueCastApp::~HueCastApp() {
    // The dialog is a child of the main window; let the main window's destructor free it.
    yesorno.release();
}

}  // namespace huecast::app

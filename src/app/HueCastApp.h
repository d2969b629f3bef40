// Start-up: the main window first, then the other windows hidden, in their fixed order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/AppContext.h"
#include "app/QtToolkit.h"
#include "app/RecentProfiles.h"
#include "app/SliceWindow.h"
#include "app/TYesorno.h"
#include "app/Tclutgen.h"
#include "app/Tcm.h"
#include "app/Tcurve.h"
#include "app/Tproof.h"
#include "app/Treport.h"
#include "app/Ttextform.h"

namespace huecast::app {

class HueCastApp {
  public:
    // `toolkit` answers the dialogs; nothing means Qt's own dialogs and message boxes.
    // `settingsFolder` keeps what one run leaves to the next (the recent profiles).
    explicit HueCastApp(Toolkit* toolkit,
                        std::filesystem::path settingsFolder = DefaultSettingsFolder());
    ~HueCastApp();

    AppContext context;
    std::unique_ptr<Tcm> cm;
    std::unique_ptr<TYesorno> yesorno;
    std::unique_ptr<Ttextform> textform;
    std::unique_ptr<Tcurve> curve;
    std::unique_ptr<Tslice> slice;
    std::unique_ptr<Tlabslice> labslice;
    std::unique_ptr<Tclutgen> clutgen;
    std::unique_ptr<Treport> report;
    std::unique_ptr<Tproof> proof;

    // `huecast FILE`: a profile loads as Load profile does, an image as Load Image does.
    void OpenFromCommandLine(const std::vector<std::string>& arguments);

  private:
    std::unique_ptr<QtToolkit> qtToolkit_;
};

}  // namespace huecast::app

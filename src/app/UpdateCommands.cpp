/*
 * Runs the About menu's commands from the main window: each update check builds its own
 * CurlDownloader and passes it the context's workspace and toolkit.
 */
#include "app/UpdateCommands.h"

#include "app/Downloader.h"
#include "app/UpdateCheck.h"

namespace huecast::app {

std::string DefaultUpdateAddress() {
    return kDefaultUpdateAddress;
}

void RunUpdateCheck(AppContext& context) {
    CurlDownloader downloader;
    CheckUpdate(context.workspace, *context.toolkit, downloader);
}

void ShowProgramVersion(AppContext& context) {
    ShowVersion(*context.toolkit);
}

}  // namespace huecast::app

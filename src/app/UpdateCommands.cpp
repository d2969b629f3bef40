#include "app/UpdateCommands.h"

#include "common/FormatReal.h"

namespace huecast::app {

std::string DefaultUpdateAddress() { return "http://updates.example.org/dozuv/huecast/hcversion.txt"; }

void RunUpdateCheck(AppContext&) {}

void ShowProgramVersion(AppContext& context) { context.toolkit->ShowMessage("Version " + FormatReal(1.3)); }

}  // namespace huecast::app

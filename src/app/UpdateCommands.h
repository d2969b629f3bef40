// The About menu's commands, as the main window runs them.
#pragma once

#include <string>

#include "app/AppContext.h"

namespace huecast::app {

std::string DefaultUpdateAddress();
void RunUpdateCheck(AppContext& context);
void ShowProgramVersion(AppContext& context);

}  // namespace huecast::app

// What the windows share: the workspace, the toolkit and each other.
#pragma once

#include "app/Toolkit.h"
#include "app/Workspace.h"

namespace huecast::app {

class Tcm;
class TYesorno;
class Ttextform;
class Tcurve;
class Tslice;
class Tlabslice;
class Tclutgen;
class Treport;
class Tproof;

struct AppContext {
    Workspace workspace;
    Toolkit* toolkit = nullptr;
    Tcm* cm = nullptr;
    TYesorno* yesorno = nullptr;
    Ttextform* textform = nullptr;
    Tcurve* curve = nullptr;
    Tslice* slice = nullptr;
    Tlabslice* labslice = nullptr;
    Tclutgen* clutgen = nullptr;
    Treport* report = nullptr;
    Tproof* proof = nullptr;
};

}  // namespace huecast::app

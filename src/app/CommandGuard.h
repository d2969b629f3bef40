// The one top-level handler: a command that fails shows its message and the program goes on,
// with whatever the command had already done left done.
#pragma once

#include <exception>
#include <new>

#include "app/Toolkit.h"

namespace huecast::app {

template <typename Command>
void RunCommand(Toolkit& toolkit, Command&& command) {
    try {
        command();
    } catch (const std::bad_alloc&) {
        toolkit.ShowMessage("Out of memory");
    } catch (const std::exception& e) {
        toolkit.ShowMessage(e.what());
    } catch (...) {
        toolkit.ShowMessage("Unexpected error");
    }
}

}  // namespace huecast::app

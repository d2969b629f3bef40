/*
 * Builds the informative text for file failures and shows whichever exception is being handled as
 * a message or message box.
 */
#include "app/CommandGuard.h"

#include <exception>
#include <new>

namespace huecast::app {

// E.g. "saving" with "/a.icm" gives "While saving: /a.icm", with an empty path "While saving.",
// and an empty activity gives "File: /a.icm".
std::string FileFailureDetail(std::string_view activity, const std::string& path) {
    std::string detail;
    if (activity.empty()) {
        detail = "File: ";
    } else {
        detail = "While ";
        detail += activity;
        detail += path.empty() ? "." : ": ";
    }
    detail += path;
    return detail;
}

void ReportCommandFailure(Toolkit& toolkit, std::string_view activity) {
    try {
        // Rethrows the exception in flight, so this must be called from inside a catch handler;
        // the first matching clause below wins.
        throw;
    } catch (const std::bad_alloc&) {
        toolkit.ShowMessage("Out of memory");
    } catch (const IoError& e) {
        // With neither a path nor an activity the detail stays empty rather than a bare "File: ".
        const bool known = !e.path().empty() || !activity.empty();
        std::string detail = known ? FileFailureDetail(activity, e.path()) : "";
        if (const auto* atLine = dynamic_cast<const InputLineError*>(&e))
            detail += ", line " + std::to_string(atLine->line());
        toolkit.ShowMessageBox(e.what(), detail);
    } catch (const DetailedError& e) {
        toolkit.ShowMessageBox(e.what(), e.informativeText());
    } catch (const std::exception& e) {
        toolkit.ShowMessage(e.what());
    } catch (...) {
        toolkit.ShowMessage("Unexpected error");
    }
}

}  // namespace huecast::app

// The round-trip report written out: text for people, one JSON object for scripts.
#pragma once

#include <string>

#include "report/RoundTrip.h"

namespace huecast {

// Lines of text, figures side by side as "before -> after".
std::string ReportAsText(const RoundTripReport& report);

// One JSON object with the stable keys README documents.
std::string ReportAsJson(const RoundTripReport& report);

}  // namespace huecast

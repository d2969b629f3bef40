// Version files as the update check downloads them, then the comparison with this build.
#include <string_view>

#include "app/UpdateCheck.h"
#include "common/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    try {
        const app::VersionFile file =
            app::ParseVersionFile(std::string_view(reinterpret_cast<const char*>(data), size));
        app::CompareWithProgramVersion(file.version);
    } catch (const HueCastError&) {
    }
    return 0;
}

// Generator settings files, then the previews of what was read (huge values included).
#include "FuzzFile.h"
#include "clutgen/Previews.h"
#include "clutgen/SettingsFile.h"
#include "common/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace huecast;
    GeneratorSettings settings;
    MessageList messages;
    try {
        ReadSettingsFile(fuzz::ScratchFile(data, size, ".ini"), settings, messages);
    } catch (const HueCastError&) {
    }
    ColorRegisters reg;
    try {
        DrawGrayBalancePreview(reg, settings);
        DrawHuePreview(reg, settings, DeriveHueTables(settings));
    } catch (const HueCastError&) {
    }
    return 0;
}

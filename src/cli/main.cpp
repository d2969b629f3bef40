// huecast-cli: HueCast's commands for scripts and batch work.
#include <exception>
#include <iostream>
#include <map>

#include "cli/CliSupport.h"
#include "common/Errors.h"
#include "common/SafeFile.h"

namespace {

// Printed to stdout for help and to stderr, after the message, for every usage failure.
constexpr const char* kUsage =
    "usage: huecast-cli COMMAND ARGS...\n"
    "\n"
    "  tags PROFILE [--verbose]   load a profile and print the lines \"Load profile\" logs;\n"
    "                             --verbose adds each LUT tag's layout and shared data\n"
    "  save PROFILE OUT.icm       load, encode both LUT records, save to OUT.icm\n"
    "  wipe PROFILE WHICH OUT.icm reset tables to identity and save; WHICH is a comma list\n"
    "                             of a2b-in, a2b-out, b2a-in, b2a-out\n"
    "  pixel PROFILE R G B [--a2b S] [--xyz] [--trace [--b2a S]]\n"
    "                             the four lines of \"Test pixel\" for the 8-bit colour R G B;\n"
    "                             S is none (the default) or a comma list of matrix, in,\n"
    "                             clut, out; --xyz runs the formulas in XYZ instead of Lab;\n"
    "                             --trace adds the registers after every stage of A2B, then\n"
    "                             of B2A (--b2a, default in,clut,out), and the 8-bit result\n"
    "  process PROFILE IMAGE OUT [--a2b S] [--b2a S] [--xyz] [--full-size]\n"
    "          [--compress lzw|deflate] [--quality N] [--view tester|rendered] [--intent N]\n"
    "                             load IMAGE (.jpg .jpeg .jpe .tif .tiff .bmp .png), fit it\n"
    "                             into 400 x 400 unless --full-size, run every pixel through\n"
    "                             A2B then B2A and write OUT (.png .bmp .tif .tiff .jpg\n"
    "                             .jpeg, any letter case); stages as for pixel, defaults\n"
    "                             --a2b none --b2a in,clut,out; --compress makes a TIFF\n"
    "                             LZW or Deflate compressed (default: uncompressed);\n"
    "                             --quality sets the JPEG quality, 1 to 100 (default 95);\n"
    "                             --view rendered renders through Little CMS with the\n"
    "                             intent's tags instead of the tester's stages\n"
    "  curves PROFILE WHICH OUT.png\n"
    "                             plot one LUT record's input or output tables as curves;\n"
    "                             WHICH is a2b-in, a2b-out, b2a-in or b2a-out\n"
    "  slice PROFILE a2b|b2a LAYER OUT.png [--xyz]\n"
    "                             draw one layer of the A2B or B2A CLUT as 10 x 10 cells;\n"
    "                             LAYER is brought within 0 to grid points - 1; --xyz\n"
    "                             takes the A2B CLUT's values as XYZ instead of Lab\n"
    "  build PROFILE SETTINGS.ini OUT.icm [--base formulas|profile|device]\n"
    "                             read generator settings, build a new B2A CLUT, save; the\n"
    "                             base: closed-form formulas (default), the profile's own\n"
    "                             B2A0 corrected, or A2B0 inverted\n"
    "  previews [SETTINGS.ini] OUTDIR\n"
    "                             write saturation.png, hue.png and graybalance.png of the\n"
    "                             default settings or of SETTINGS.ini\n"
    "  report PROFILE [--against OTHER.icm] [--json] [--intent 0|1|2]\n"
    "                             the round trip A2Bn -> B2An -> A2Bn through Little CMS\n"
    "                             (--intent n, default 0): CIEDE2000 figures, worst colours,\n"
    "                             neutral ramp, by hue; --against compares with OTHER as the\n"
    "                             profile before an edit\n"
    "  report PROFILE... [--csv] [--intent 0|1|2]\n"
    "                             one line of figures per profile, or CSV with a header\n"
    "  proof PROFILE IMAGE OUT [--source SRC.icc] [--intent 0|1|2] [--gamut-warning [DE]]\n"
    "        [--full-size]\n"
    "                             IMAGE as it will print: from its profile (--source, else\n"
    "                             sRGB) through the profile's B2An and A2Bn to sRGB; pixels\n"
    "                             printed more than DE (CIEDE2000, default 2) from what they\n"
    "                             mean are painted grey with --gamut-warning; stderr says\n"
    "                             how many and the mean difference\n"
    "\n"
    "tags, save, wipe, pixel, process, curves, slice and build take --intent 0|1|2: the\n"
    "pair of tags A2Bn and B2An they work on (default 0, A2B0 and B2A0).\n"
    "\n"
    "Log lines go to stdout, messages to stderr. Exit status: 0 success, 1 failure,\n"
    "2 usage error.\n";

using Command = int (*)(const huecast::cli::Args&);

// Built once, on first use, as a function-local static. Lookup is by the exact command word, so
// letter case matters.
const std::map<std::string, Command>& Commands() {
    static const std::map<std::string, Command> commands = {
        {"tags", huecast::cli::RunTags},         {"save", huecast::cli::RunSave},
        {"wipe", huecast::cli::RunWipe},         {"pixel", huecast::cli::RunPixel},
        {"process", huecast::cli::RunProcess},   {"curves", huecast::cli::RunCurves},
        {"slice", huecast::cli::RunSlice},       {"build", huecast::cli::RunBuild},
        {"previews", huecast::cli::RunPreviews}, {"report", huecast::cli::RunReport},
        {"proof", huecast::cli::RunProof},
    };
    return commands;
}

}  // namespace

int main(int argc, char** argv) {
    // Keeps the iostreams synchronised with C stdio, so lines written either way come out in the
    // order they were written.
    std::ios::sync_with_stdio(true);
    // Installed before any command runs, so an interrupt during a command is covered.
    huecast::InstallInterruptCleanup();
    // With no command word, the usage text goes to stderr and the exit status is 2.
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    const std::string name = argv[1];
    // Asking for help is a success: the usage text goes to stdout with status 0.
    if (name == "--help" || name == "-h" || name == "help") {
        std::cout << kUsage;
        return 0;
    }
    const auto found = Commands().find(name);
    if (found == Commands().end()) {
        std::cerr << "huecast-cli: unknown command '" << name << "'\n\n" << kUsage;
        return 2;
    }
    try {
        // The command gets only the words after its name; the program name and the command word
        // are left out.
        return found->second(huecast::cli::Args(argv + 2, argv + argc));
    } catch (const huecast::cli::UsageError& e) {
        std::cerr << "huecast-cli: " << e.what() << "\n\n" << kUsage;
        return 2;
    } catch (const huecast::IoError& e) {
        // The Unix habit: with several paths on the line, say which one failed, and where.
        std::cout.flush();
        std::cerr << "huecast-cli: ";
        // An error with no path is printed without the path prefix.
        if (!e.path().empty())
            std::cerr << e.path() << ": ";
        if (const auto* atLine = dynamic_cast<const huecast::InputLineError*>(&e))
            std::cerr << "line " << atLine->line() << ": ";
        std::cerr << e.what() << '\n';
        return 1;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        // Reported without e.what(), as one fixed message.
        std::cerr << "huecast-cli: out of memory\n";
        return 1;
    } catch (const std::exception& e) {
        std::cout.flush();
        // Any other error is printed with its own message and exit status 1, the same status as a
        // file error.
        std::cerr << "huecast-cli: " << e.what() << '\n';
        return 1;
    }
}

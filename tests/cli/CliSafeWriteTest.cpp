// What a save may do to its destination and what an interrupted save leaves: huecast-cli run
// as a user runs it, on real files, devices, links and limits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "CliRunner.h"
#include "support/LcmsProfiles.h"
#include "support/TempDir.h"
#include "support/TestImages.h"

namespace huecast {
namespace {

using namespace huecast::test;

// The folder's names without the files RunCli captures the output in.
std::vector<std::string> EntriesBesideCapture(const std::filesystem::path& folder) {
    std::vector<std::string> names = FolderEntries(folder);
    std::erase_if(names,
                  [](const std::string& n) { return n == "stdout.txt" || n == "stderr.txt"; });
    return names;
}

mode_t ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode;
}

TEST(CliSafeWrite, SaveRefusesWhatIsNotARegularFileAndFollowsLinks) {
    TempDir dir;
    const std::string profile = (dir / "in.icm").string();
    WriteLcmsLutProfile(dir / "in.icm", {.gridPoints = 5});
    ::mkfifo((dir / "fifo.icm").c_str(), 0600);
    WriteBytes(dir / "target.icm", {'o', 'l', 'd'});
    std::filesystem::create_symlink("target.icm", dir / "link.icm");
    struct Case {
        std::string out;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {(dir / "fifo.icm").string(), 1,
         "huecast-cli: " + (dir / "fifo.icm").string() +
             ": Not a regular file: nothing was written\n"},
        {"/dev/null", 1, "huecast-cli: /dev/null: Not a regular file: nothing was written\n"},
        {(dir / "link.icm").string(), 0, ""},
        {(dir / std::string(255, 'p')).string(), 0, ""},
    };
    for (const auto& c : cases) {
        const CliRun run = RunCli(dir, {"save", profile, c.out});
        EXPECT_EQ(run.status, c.status) << c.out;
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_TRUE(S_ISFIFO(ModeOf(dir / "fifo.icm")));
    EXPECT_TRUE(S_ISCHR(ModeOf("/dev/null")));
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link.icm")));
    EXPECT_EQ(ReadBytes(dir / "target.icm"), ReadBytes(dir / "in.icm"));
    EXPECT_EQ(EntriesBesideCapture(dir.path()),
              (std::vector<std::string>{"fifo.icm", "in.icm", "link.icm", std::string(255, 'p'),
                                        "target.icm"}));
}

TEST(CliSafeWrite, PreviewsAreWrittenAllOrNone) {
    TempDir dir;
    WriteBytes(dir / "saturation.png", {'o', 'l', 'd'});
    WriteBytes(dir / "hue.png", {'o', 'l', 'd'});
    ::mkfifo((dir / "graybalance.png").c_str(), 0600);
    const CliRun run = RunCli(dir, {"previews", dir.path().string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "huecast-cli: " + (dir / "graybalance.png").string() +
                           ": Not a regular file: nothing was written\n");
    EXPECT_EQ(ReadText(dir / "saturation.png"), "old");
    EXPECT_EQ(ReadText(dir / "hue.png"), "old");
    EXPECT_EQ(EntriesBesideCapture(dir.path()),
              (std::vector<std::string>{"graybalance.png", "hue.png", "saturation.png"}));
}

// `ulimit -f` used to kill the program with SIGXFSZ, its temporary file left behind. The child
// gets the default disposition of SIGXFSZ, as a shell gives it.
TEST(CliSafeWrite, AFileSizeLimitEndsInDiskFullWithNothingLeft) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "in.icm", {.gridPoints = 17});
    WriteBytes(dir / "out.icm", {'o', 'l', 'd'});
    const std::string in = (dir / "in.icm").string(), out = (dir / "out.icm").string();
    const int status = RunCliUnderFileSizeLimit({"save", in, out}, 10240, dir / "err.txt");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(ReadText(dir / "err.txt"),
              "huecast-cli: " + (dir / "out.icm").string() + ": Disk full\n");
    EXPECT_EQ(ReadText(dir / "out.icm"), "old");
    EXPECT_EQ(EntriesBesideCapture(dir.path()),
              (std::vector<std::string>{"err.txt", "in.icm", "out.icm"}));
}

// Hostile pictures end in the reader's message naming the file, with exit status 1, the old
// output kept and nothing left beside it; at full size, where a JPEG is decoded while the output
// is written, with the very line of the fitted run.
TEST(CliSafeWrite, HostileImagesEndInTheirMessageWithTheOldOutputKept) {
    TempDir dir;
    WriteLcmsLutProfile(dir / "p.icm", {.gridPoints = 5});
    const Bytes bmp = BuildBmp(24, 64, 48, PatternRgb(64, 48));
    const Bytes progressive = EncodeProgressiveJpeg(32, 32, PatternRgb(32, 32));
    const Bytes jpeg = EncodeJpeg(64, 48, PatternRgb(64, 48), JpegColour::kRgb, 90);
    // Noise keeps a JPEG's data large: cut in the middle, it still opens, and fails half way.
    Bytes noise(300 * 200 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    const Bytes noisy = EncodeJpeg(300, 200, noise, JpegColour::kRgb, 90);
    struct Case {
        const char* file;
        Bytes bytes;
        std::string message;
    };
    const Case cases[] = {
        {"short.bmp", Bytes(bmp.begin(), bmp.end() - 1), "the file is too short for its picture"},
        {"huge.bmp", TinyBmpClaiming(13824, 14848), "the file is too short for its header"},
        {"huge.jpg", JpegClaimingSize(progressive, 16000), "the file is too short for its picture"},
        {"cut.jpg", CutThenEnded(jpeg), "Corrupt JPEG data: premature end of data segment"},
        {"half.jpg", Bytes(noisy.begin(), noisy.begin() + noisy.size() / 2),
         "Premature end of JPEG file"},
    };
    for (const char* output : {"out.png", "out.bmp"}) {
        const std::string out = (dir / output).string();
        WriteBytes(out, {'o', 'l', 'd'});
        for (const Case& c : cases) {
            WriteBytes(dir / c.file, c.bytes);
            std::string fitted;
            for (const bool fullSize : {false, true}) {
                SCOPED_TRACE(std::string(c.file) + " to " + output +
                             (fullSize ? " at full size" : ""));
                std::vector<std::string> args = {"process", (dir / "p.icm").string(),
                                                 (dir / c.file).string(), out};
                if (fullSize)
                    args.push_back("--full-size");
                const CliRun run = RunCli(dir, args);
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.err.rfind("huecast-cli: " + (dir / c.file).string() + ": ", 0), 0u)
                    << run.err;
                EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
                EXPECT_EQ(ReadText(out), "old");
                if (fullSize) {
                    EXPECT_EQ(run.err, fitted);
                }
                fitted = run.err;
            }
        }
    }
    std::vector<std::string> expected = {"cut.jpg", "half.jpg", "huge.bmp", "huge.jpg",
                                         "out.bmp", "out.png",  "p.icm",    "short.bmp"};
    EXPECT_EQ(EntriesBesideCapture(dir.path()), expected);
}

}  // namespace
}  // namespace huecast

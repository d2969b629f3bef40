// About > Check Update from end to end: a real HTTP server on 127.0.0.1 serves the version
// files and archives, the scripted toolkit plays the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "UpdateScriptedToolkit.h"
#include "UpdateTestServer.h"
#include "app/UpdateCheck.h"
#include "common/Errors.h"
#include "common/Messages.h"
#include "profile/SavePath.h"
#include "support/TempDir.h"

namespace huecast::app {
namespace {

namespace fs = std::filesystem;

// Builds the strings the scripted toolkit records in its events list, e.g. Event("message", "x")
// gives "message: x"; every expected event sequence below is spelled with it.
std::string Event(const char* kind, const std::string& text) {
    std::string event = kind;
    event += ": ";
    event += text;
    return event;
}

// Expected events built once from the shared message constants, so the tests compare against those
// constants and not against copies of their wording.
const std::string kChecking = Event("progress", msg::kDownloadingVersionInfo);
const std::string kDownloading = Event("progress", msg::kDownloadingUpdate);
const std::string kWritingRedirection = Event("message", msg::kWritingRedirection);
const std::string kOlder = Event("message", msg::kWebVersionOlder);
const std::string kVersionInfoFailed = Event("error", msg::kVersionInfoDownloadFailed);
const std::string kArchiveFailed = Event("error", msg::kUpdateDownloadFailed);
const std::string kComplete = Event("message", msg::kDownloadComplete);

// The event for an up-to-date installation, quoting the served version as written:
// Latest("1.3004") gives "message: You have the latest version (1.3004) installed".
std::string Latest(const std::string& version) {
    std::string text = "You have the latest version (";
    text += version;
    text += ") installed";
    return Event("message", text);
}

// Names the files of the redirection chain: ChainFile(12) gives "chain-12.txt".
std::string ChainFile(int number) {
    return test::Concat({"chain-", std::to_string(number), ".txt"});
}

// Copies the string byte for byte, including any '\0', so a served file holds exactly the test's
// text.
std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorting makes the comparison with expected name lists independent of the order the directory
    // iterator yields entries.
    std::sort(names.begin(), names.end());
    return names;
}

// A version file announcing a newer release.
std::string NewerRelease(const std::string& archiveUrl) {
    // Line one is the version, line two the proposed archive name, line three the archive address,
    // and lines four and five the offer's two text lines, all ending in CRLF.
    std::string text = "1.301\r\nhuecast-1.301.zip\r\n";
    text += archiveUrl;
    text += "\r\nHueCast 1.301 is out\r\nwith faster previews\r\n";
    return text;
}

// A failed download's error box says under its text where from and why: "Address: <url>",
// then "Reason: " and the downloader's words, which hold `reasonPart`.
void ExpectDownloadFailureDetail(const std::vector<std::string>& informativeTexts,
                                 const std::string& address, const std::string& reasonPart) {
    // ASSERT stops the helper before informativeTexts[0] is read from an empty vector.
    ASSERT_EQ(informativeTexts.size(), 1u);
    const std::string head = test::Concat({"Address: ", address, "\nReason: "});
    EXPECT_EQ(informativeTexts[0].substr(0, head.size()), head);
    // The search starts after the head, so reasonPart must appear in the downloader's words and
    // cannot be matched by the address itself.
    EXPECT_NE(informativeTexts[0].find(reasonPart, head.size()), std::string::npos)
        << informativeTexts[0];
}

// One HTTP server serves the "www" folder for the whole suite. Each test gets its own served
// subfolder, startup folder and download folder, so files from one test never reach another.
class UpdateCheckTest : public ::testing::Test {
  protected:
    // Raw new and delete let the scratch folder and server outlive every test in the suite.
    static void SetUpTestSuite() {
        scratch_ = new test::TempDir;
        fs::create_directory(*scratch_ / "www");
        server_ = new test::LocalHttpServer(
            test::LocalHttpServer::ServeFolder(*scratch_ / "www", *scratch_ / "server.log"));
    }
    // The server is deleted before the folder it serves from and logs to.
    static void TearDownTestSuite() {
        delete server_;
        delete scratch_;
    }

    void SetUp() override {
        // The static counter gives each test a fresh subfolder, "t1", "t2" and so on, on the one
        // server that stays up for the whole suite.
        static int testNumber = 0;
        served_ = test::Concat({"t", std::to_string(++testNumber)});
        fs::create_directory(*scratch_ / "www" / served_);
        // downloads is created empty, so FilesIn(downloads) sees only what the command wrote;
        // local.zip and local.txt sit beside it in downloadFolder and are not counted.
        fs::create_directory(downloads);
        // The command reads and writes its version, savepath and updateurl files in this per-test
        // folder.
        workspace.startupFolder = startup.path();
        // Never the real default: a test must not reach outside this machine.
        workspace.updateAddress = Nowhere();
    }

    // Puts `content` on the server and returns its address.
    std::string Serve(const std::string& name, const std::string& content) {
        // Rewriting the same name replaces the earlier content, so loops serve a new
        // "hcversion.txt" for each case.
        test::WriteBytes(*scratch_ / "www" / served_ / name, Bytes(content));
        return UrlOf(name);
    }
    std::string UrlOf(const std::string& name) const {
        // In the third test, UrlOf("x.zip") asks the server for "t3/x.zip".
        return server_->Url(test::Concat({served_, "/", name}));
    }
    static std::string Nowhere() {
        // Nothing listens on this port, so any check that reaches this address ends as a version
        // download error.
        return test::LocalUrl(test::UnusedLocalPort(), "hcversion.txt");
    }

    // Uses the fixture's toolkit; tests that loop over cases make a fresh ScriptedToolkit per case
    // instead, so events do not pile up.
    void Check() { CheckUpdate(workspace, toolkit, downloader); }

    std::string StartupText(const std::string& name) const {
        return test::ReadText(startup / name);
    }

    static test::TempDir* scratch_;
    static test::LocalHttpServer* server_;

    std::string served_;
    test::TempDir startup;
    test::TempDir downloadFolder;
    // Members are initialized in declaration order, so downloadFolder exists before this path is
    // built from it.
    fs::path downloads = downloadFolder / "downloads";
    Workspace workspace;
    test::ScriptedToolkit toolkit;
    CurlDownloader downloader;
};

// Both stay null until SetUpTestSuite runs.
test::TempDir* UpdateCheckTest::scratch_ = nullptr;
test::LocalHttpServer* UpdateCheckTest::server_ = nullptr;

// Each case must produce exactly the checking progress and one message, with the version file
// copied verbatim and no other file in the startup folder.
TEST_F(UpdateCheckTest, SameOrOlderVersionIsReported) {
    struct Case {
        std::string content;
        std::string event;
    };
    // 1.3004 and 1.2996 both count as the latest version, while 1.299 counts as older and 1.301 as
    // newer, so differences below the third decimal do not count. Extra lines after a latest
    // version raise no offer, and empty or blank content counts as older.
    const Case cases[] = {
        {"1.3\r\n", Latest("1.3")},
        {"1.3004\r\n", Latest("1.3004")},
        {"1.2996\r\n", Latest("1.2996")},
        {"1.3\nhuecast-1.3.zip\nhttp://127.0.0.1:1/x.zip\nq1\nq2\n", Latest("1.3")},
        {"1.2\r\n", kOlder},
        {"1.299\r\nhuecast-1.299.zip\r\n", kOlder},
        {"", kOlder},
        {" \r\n\r\n", kOlder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // A fresh toolkit per case keeps each case's events separate.
        test::ScriptedToolkit user;
        workspace.updateAddress = Serve("hcversion.txt", c.content);
        CheckUpdate(workspace, user, downloader);
        EXPECT_EQ(user.events, (std::vector<std::string>{kChecking, c.event}));
        // The copy is verbatim even for empty content.
        EXPECT_EQ(StartupText(kVersionFileName), c.content);
        EXPECT_EQ(FilesIn(startup.path()), std::vector<std::string>{kVersionFileName});
    }
}

TEST_F(UpdateCheckTest, NewerVersionIsOfferedAndItsArchiveDownloaded) {
    // The pattern gives 0 for i=0 and 239 for i=1, so the 300000 bytes vary and include zeros, and
    // any dropped or reordered byte would show.
    std::string archive(300000, '\0');
    for (size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<char>((i * 7919) % 256);
    const std::string archiveUrl = Serve("huecast-1.301.zip", archive);
    workspace.updateAddress = Serve("hcversion.txt", NewerRelease(archiveUrl));
    const fs::path target = downloads / "huecast-1.301.zip";
    // One Yes to the offer and one path for the save dialog; any further question would be
    // answered No, and any further dialog treated as cancelled.
    toolkit.yesNoAnswers = {true};
    toolkit.saveAnswers = {target.string()};

    Check();

    // The offer comes first, then the save dialog proposing line two's name, then the download
    // progress, then the completion message.
    EXPECT_EQ(toolkit.events,
              (std::vector<std::string>{kChecking, "question: Version 1.301 available",
                                        "save: huecast-1.301.zip", kDownloading, kComplete}));
    ASSERT_EQ(toolkit.questions.size(), 1u);
    EXPECT_EQ(toolkit.questions[0].caption, "Version 1.301 available");
    EXPECT_EQ(toolkit.questions[0].line1, "HueCast 1.301 is out");
    EXPECT_EQ(toolkit.questions[0].line2, "with faster previews");
    // The save dialog gets exactly one spec: its filter, the "zip" default extension and the
    // proposed name taken from line two.
    ASSERT_EQ(toolkit.saveSpecs.size(), 1u);
    EXPECT_EQ(toolkit.saveSpecs[0].filter,
              "Ping|*.PNG|Jpeg|*.JPG|BitMap|*.BMP|tif (uncompressed)|*.tif|zip|*.zip|All files|*");
    EXPECT_EQ(toolkit.saveSpecs[0].defaultExtension, "zip");
    EXPECT_EQ(toolkit.saveSpecs[0].proposedName, "huecast-1.301.zip");
    // ReadText compares the whole file, so a truncated or padded download fails here.
    EXPECT_EQ(test::ReadText(target), archive);
    // The last progress update must report the full archive size as done.
    EXPECT_EQ(toolkit.lastDone, static_cast<int64_t>(archive.size()));
    EXPECT_EQ(FilesIn(downloads), std::vector<std::string>{"huecast-1.301.zip"});
}

// After No, or after a cancelled save dialog, the events end with no message and nothing lands in
// downloads.
TEST_F(UpdateCheckTest, DecliningOrCancellingTheSaveDialogEndsWithoutMessage) {
    struct Case {
        const char* name;
        bool load;
        std::optional<std::string> saveAnswer;  // asked only after "Load Update"
        std::vector<std::string> events;
    };
    const std::string archiveUrl = Serve("huecast-1.301.zip", "PK archive");
    workspace.updateAddress = Serve("hcversion.txt", NewerRelease(archiveUrl));
    // In "no thanks" the save queue stays empty, so an unexpected save dialog would show up as an
    // extra event.
    const Case cases[] = {
        {"no thanks", false, std::nullopt, {kChecking, "question: Version 1.301 available"}},
        {"save dialog cancelled",
         true,
         std::nullopt,
         {kChecking, "question: Version 1.301 available", "save: huecast-1.301.zip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedToolkit user;
        user.yesNoAnswers = {c.load};
        // saveAnswers is filled only when the offer is accepted.
        if (c.load)
            user.saveAnswers = {c.saveAnswer};
        CheckUpdate(workspace, user, downloader);
        EXPECT_EQ(user.events, c.events);
        EXPECT_TRUE(FilesIn(downloads).empty());
    }
}

// Only the proposed name is checked; the save dialog is cancelled, so nothing is downloaded.
TEST_F(UpdateCheckTest, ProposedArchiveNameIsTheBaseNameOfLineTwo) {
    struct Case {
        std::string line2;
        std::string proposed;
    };
    // The proposal is the text after the last '/' or '\', whichever appears; when that text is
    // empty, "." or "..", it becomes "update.zip". Thus "folder\." ends in "." and gives
    // "update.zip", while "..zip" is a real name and is kept.
    const Case cases[] = {
        {"huecast-1.301.zip", "huecast-1.301.zip"},
        {"/somewhere/autostart.sh", "autostart.sh"},
        {"..\\..\\evil.zip", "evil.zip"},
        {"../x.zip", "x.zip"},
        {"C:\\Users\\Public\\evil.zip", "evil.zip"},
        {"mixed\\sep/arators\\name.zip", "name.zip"},
        {"", "update.zip"},
        {".", "update.zip"},
        {"..", "update.zip"},
        {"folder/", "update.zip"},
        {"folder\\", "update.zip"},
        {"/../..", "update.zip"},
        {"folder\\.", "update.zip"},
        {"..zip", "..zip"},
    };
    const std::string archiveUrl = Serve("huecast-1.301.zip", "PK archive");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line2);
        workspace.updateAddress = Serve(
            "hcversion.txt", test::Concat({"1.301\r\n", c.line2, "\r\n", archiveUrl, "\r\n"}));
        test::ScriptedToolkit user;
        user.yesNoAnswers = {true};
        // nullopt cancels the dialog once its spec is recorded.
        user.saveAnswers = {std::nullopt};
        CheckUpdate(workspace, user, downloader);
        EXPECT_EQ(user.events,
                  (std::vector<std::string>{kChecking, "question: Version 1.301 available",
                                            Event("save", c.proposed)}));
        EXPECT_TRUE(FilesIn(downloads).empty());
    }
}

TEST_F(UpdateCheckTest, SaveDialogStartsInTheLastProfileFolderElseTheStartupFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> savePath;  // nothing: no savepath.txt
        std::string startFolder;
    };
    const std::string startupFolder = startup.path().string();
    // The first line of savepath.txt, without its CRLF, is the start folder. A missing file, or an
    // empty one as after a cancelled save, falls back to the startup folder.
    const Case cases[] = {
        {"no profile saved yet", std::nullopt, startupFolder},
        {"last profile folder", "/home/someone/profiles", "/home/someone/profiles"},
        {"first line only", "/home/someone/icc\r\nsecond\r\n", "/home/someone/icc"},
        {"saving was cancelled", "", startupFolder},
    };
    workspace.updateAddress =
        Serve("hcversion.txt", NewerRelease(Serve("huecast-1.301.zip", "PK archive")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first keeps a case without savePath from seeing the previous case's
        // file.
        fs::remove(startup / kSavePathFile);
        if (c.savePath)
            test::WriteBytes(startup / kSavePathFile, Bytes(*c.savePath));
        test::ScriptedToolkit user;
        user.yesNoAnswers = {true};
        user.saveAnswers = {std::nullopt};
        CheckUpdate(workspace, user, downloader);
        ASSERT_EQ(user.saveSpecs.size(), 1u);
        EXPECT_EQ(user.saveSpecs[0].startFolder, c.startFolder);
    }
}

TEST_F(UpdateCheckTest, FailedArchiveDownloadShowsErrorAndKeepsTheOlderFile) {
    const fs::path target = downloads / "huecast-1.301.zip";
    const fs::path localArchive = downloadFolder / "local.zip";
    test::WriteBytes(localArchive, Bytes("PK local"));
    const int closedPort = test::UnusedLocalPort();
    struct Case {
        std::string archiveUrl;
        std::string reasonPart;  // found in the reason under the error box
    };
    const Case cases[] = {
        {UrlOf("missing.zip"), "404"},
        {test::LocalUrl(closedPort, "huecast-1.301.zip"),
         test::Concat({"port ", std::to_string(closedPort)})},
        {test::Concat({"file://", localArchive.string()}), "file"},
        {test::Concat({"ftp://127.0.0.1:", std::to_string(server_->port()), "/huecast-1.301.zip"}),
         "ftp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archiveUrl);
        // The older content is rewritten for each case; after the failure it must be intact, with
        // no partial or extra file beside it.
        test::WriteBytes(target, Bytes("older archive"));
        workspace.updateAddress = Serve("hcversion.txt", NewerRelease(c.archiveUrl));
        test::ScriptedToolkit user;
        user.yesNoAnswers = {true};
        user.saveAnswers = {target.string()};
        CheckUpdate(workspace, user, downloader);
        EXPECT_EQ(user.events, (std::vector<std::string>{
                                   kChecking, "question: Version 1.301 available",
                                   "save: huecast-1.301.zip", kDownloading, kArchiveFailed}));
        ExpectDownloadFailureDetail(user.errorInformativeTexts, c.archiveUrl, c.reasonPart);
        EXPECT_EQ(test::ReadText(target), "older archive");
        EXPECT_EQ(FilesIn(downloads), std::vector<std::string>{"huecast-1.301.zip"});
    }
}

TEST_F(UpdateCheckTest, CancelDuringArchiveDownloadLeavesNoFile) {
    workspace.updateAddress =
        Serve("hcversion.txt", NewerRelease(Serve("huecast-1.301.zip", std::string(200000, 'z'))));
    const fs::path target = downloads / "huecast-1.301.zip";
    toolkit.yesNoAnswers = {true};
    toolkit.saveAnswers = {target.string()};
    // Set so the version download finishes and the archive download is cancelled: the events stop
    // at the downloading progress with no message, and no partial archive remains.
    toolkit.cancelAtUpdate = {0, 1};

    Check();

    EXPECT_EQ(toolkit.events,
              (std::vector<std::string>{kChecking, "question: Version 1.301 available",
                                        "save: huecast-1.301.zip", kDownloading}));
    EXPECT_TRUE(FilesIn(downloads).empty());
}

TEST_F(UpdateCheckTest, FailedVersionDownloadShowsErrorAndKeepsTheOlderVersionFile) {
    const fs::path localVersion = downloadFolder / "local.txt";
    test::WriteBytes(localVersion, Bytes("1.3\r\n"));
    const int closedPort = test::UnusedLocalPort();
    struct Case {
        std::string address;
        std::string reasonPart;  // found in the reason under the error box
    };
    // An empty address also fails, with a reason mentioning "URL".
    const Case cases[] = {
        {UrlOf("missing.txt"), "404"},
        {test::LocalUrl(closedPort, "hcversion.txt"),
         test::Concat({"port ", std::to_string(closedPort)})},
        {test::Concat({"file://", localVersion.string()}), "file"},
        {test::Concat({"ftp://127.0.0.1:", std::to_string(server_->port()), "/hcversion.txt"}),
         "ftp"},
        {"", "URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        // The older version file is written before each case and must survive unchanged, with no
        // other file beside it.
        test::WriteBytes(startup / kVersionFileName, Bytes("1.2\r\n"));
        workspace.updateAddress = c.address;
        test::ScriptedToolkit user;
        CheckUpdate(workspace, user, downloader);
        EXPECT_EQ(user.events, (std::vector<std::string>{kChecking, kVersionInfoFailed}));
        ExpectDownloadFailureDetail(user.errorInformativeTexts, c.address, c.reasonPart);
        EXPECT_EQ(StartupText(kVersionFileName), "1.2\r\n");
        EXPECT_EQ(FilesIn(startup.path()), std::vector<std::string>{kVersionFileName});
    }
}

TEST_F(UpdateCheckTest, VersionFileOverOneMebibyteFailsAndKeepsTheOlderVersionFile) {
    struct Case {
        const char* name;
        size_t size;
        bool accepted;
    };
    // 1048576 bytes is accepted and one byte more is refused, with the limit quoted in the reason.
    const Case cases[] = {
        {"exactly 1 MiB", 1024 * 1024, true},
        {"one byte more", 1024 * 1024 + 1, false},
        {"50 MiB", 50 * 1024 * 1024, false},
    };
    const std::string older = "1.2\r\nolder\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "1.2\r\n" is 5 bytes, so content is exactly c.size long: 5 plus 1048571 'x' for 1 MiB.
        // The accepted case then reports older, because its version is 1.2.
        const std::string content = "1.2\r\n" + std::string(c.size - 5, 'x');
        workspace.updateAddress = Serve("hcversion.txt", content);
        test::WriteBytes(startup / kVersionFileName, Bytes(older));
        test::ScriptedToolkit user;
        CheckUpdate(workspace, user, downloader);
        EXPECT_EQ(user.events,
                  (std::vector<std::string>{kChecking, c.accepted ? kOlder : kVersionInfoFailed}));
        if (!c.accepted) {
            ExpectDownloadFailureDetail(user.errorInformativeTexts, workspace.updateAddress,
                                        "more than the 1048576 bytes");
        }
        // EXPECT_TRUE keeps a failure from printing strings of several megabytes.
        EXPECT_TRUE(StartupText(kVersionFileName) == (c.accepted ? content : older));
        EXPECT_EQ(FilesIn(startup.path()), std::vector<std::string>{kVersionFileName});
    }
}

TEST_F(UpdateCheckTest, ArchiveOverTheLimitFailsAndKeepsTheOlderFile) {
    struct Case {
        const char* name;
        size_t size;
        bool accepted;
    };
    UpdateSizeLimits limits;
    // Passing the limits as a fourth argument lowers the archive limit to 100000 bytes for this
    // test only.
    limits.archiveBytes = 100000;
    const Case cases[] = {
        {"at the limit", 100000, true},
        {"one byte more", 100001, false},
        {"ten times the limit", 1000000, false},
    };
    const fs::path target = downloads / "huecast-1.301.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive(c.size, 'z');
        const std::string archiveUrl =
            Serve(test::Concat({std::to_string(c.size), ".zip"}), archive);
        workspace.updateAddress = Serve("hcversion.txt", NewerRelease(archiveUrl));
        test::WriteBytes(target, Bytes("older archive"));
        test::ScriptedToolkit user;
        user.yesNoAnswers = {true};
        user.saveAnswers = {target.string()};
        CheckUpdate(workspace, user, downloader, limits);
        EXPECT_EQ(user.events,
                  (std::vector<std::string>{kChecking, "question: Version 1.301 available",
                                            "save: huecast-1.301.zip", kDownloading,
                                            c.accepted ? kComplete : kArchiveFailed}));
        if (!c.accepted) {
            ExpectDownloadFailureDetail(user.errorInformativeTexts, archiveUrl,
                                        "more than the 100000 bytes");
        }
        EXPECT_TRUE(test::ReadText(target) == (c.accepted ? archive : "older archive"));
        EXPECT_EQ(FilesIn(downloads), std::vector<std::string>{"huecast-1.301.zip"});
    }
}

// Cancelling the version download's progress ends the command with no message.
TEST_F(UpdateCheckTest, CancelDuringVersionDownloadEndsWithoutMessage) {
    workspace.updateAddress = Serve("hcversion.txt", "1.2\r\n");
    toolkit.cancelAtUpdate = {1};
    Check();
    EXPECT_EQ(toolkit.events, std::vector<std::string>{kChecking});
    // A cancelled version download writes no version file at all.
    EXPECT_TRUE(FilesIn(startup.path()).empty());
}

TEST_F(UpdateCheckTest, RedirectionChainIsFollowedElevenTimes) {
    // chain-1 to chain-10 redirect onwards; chain-11 redirects to chain-12, which is never read.
    std::vector<std::string> contents;
    // chain-1 to chain-10 announce 9.9 and redirect onwards; chain-11 announces 1.2, which is what
    // the user finally hears about.
    for (int i = 1; i <= 11; ++i) {
        std::string text = i == 11 ? "1.2" : "9.9";
        text += "\r\nredirect\r\n";
        text += UrlOf(ChainFile(i + 1));
        text += "\r\n";
        contents.push_back(text);
        Serve(ChainFile(i), text);
    }
    Serve("chain-12.txt", "1.3\r\n");
    workspace.updateAddress = UrlOf("chain-1.txt");

    Check();

    // Each of the eleven downloads is followed by a redirection write. The twelfth address is only
    // written, and the result is "older" from chain-11's own version 1.2.
    std::vector<std::string> expected;
    for (int i = 0; i < 11; ++i) {
        expected.push_back(kChecking);
        expected.push_back(kWritingRedirection);
    }
    expected.push_back(kOlder);
    EXPECT_EQ(toolkit.events, expected);
    // updateurl.txt holds the last redirection target, without the CRLF that followed it in the
    // file.
    EXPECT_EQ(StartupText(kUpdateUrlFileName), UrlOf("chain-12.txt"));
    EXPECT_EQ(StartupText(kVersionFileName), contents[10]);
    // The address for this run stays at the last file actually read.
    EXPECT_EQ(workspace.updateAddress, UrlOf("chain-11.txt"));
}

TEST_F(UpdateCheckTest, RedirectionLastsAcrossRunsAndTheAddressForTheRun) {
    const std::string moved = UrlOf("moved.txt");
    Serve("hcversion.txt", test::Concat({"1.3\r\nredirect\r\n", moved, "\r\n"}));
    Serve("moved.txt", "1.3004\r\n");
    workspace.updateAddress = UrlOf("hcversion.txt");
    // The first run follows the redirect within the same command: a second checking progress, then
    // the moved file's version.
    Check();
    EXPECT_EQ(toolkit.events, (std::vector<std::string>{kChecking, kWritingRedirection, kChecking,
                                                        Latest("1.3004")}));
    EXPECT_EQ(StartupText(kUpdateUrlFileName), moved);

    // A later start: the address at creation does not matter, updateurl.txt wins.
    Workspace nextRun;
    // The new workspace starts at an unreachable address, so a successful check proves
    // updateurl.txt was read.
    nextRun.startupFolder = startup.path();
    nextRun.updateAddress = Nowhere();
    test::ScriptedToolkit user;
    CheckUpdate(nextRun, user, downloader);
    EXPECT_EQ(user.events, (std::vector<std::string>{kChecking, Latest("1.3004")}));

    // Deleting the file during the run does not bring the old address back.
    fs::remove(startup / kUpdateUrlFileName);
    // updateurl.txt is gone, yet the check still reaches moved.txt, because nextRun keeps the
    // address it read for the rest of the run.
    test::ScriptedToolkit again;
    CheckUpdate(nextRun, again, downloader);
    EXPECT_EQ(again.events, (std::vector<std::string>{kChecking, Latest("1.3004")}));
}

TEST_F(UpdateCheckTest, RedirectionWrittenBeforeCancelStaysWritten) {
    const std::string next = UrlOf("next.txt");
    workspace.updateAddress = Serve("first.txt", test::Concat({"1.3\r\nredirect\r\n", next}));
    Serve("next.txt", "1.3\r\n");
    toolkit.cancelAtUpdate = {0, 1};
    Check();
    EXPECT_EQ(toolkit.events,
              (std::vector<std::string>{kChecking, kWritingRedirection, kChecking}));
    EXPECT_EQ(StartupText(kUpdateUrlFileName), next);
}

TEST_F(UpdateCheckTest, RedirectionToAnAddressThatIsNotWebIsRefusedBeforeItIsWritten) {
    const std::string port = std::to_string(server_->port());
    const std::vector<std::string> addresses = {
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        test::Concat({"ftp://127.0.0.1:", port, "/hcversion.txt"}),
        "javascript:alert(1)",
        "",
        test::Concat({"//127.0.0.1:", port, "/hcversion.txt"}),
        test::Concat({"127.0.0.1:", port, "/hcversion.txt"}),
        test::Concat({" http://127.0.0.1:", port, "/hcversion.txt"}),
        test::Concat({"http:/127.0.0.1:", port, "/hcversion.txt"}),
        test::Concat({"httpx://127.0.0.1:", port, "/hcversion.txt"}),
    };
    // Without updateurl.txt, and with one that led to the hostile version file.
    for (const bool hadUpdateUrl : {false, true}) {
        // The hostile version file is served anew for each address, so its redirection line is the
        // case under test.
        for (const std::string& address : addresses) {
            SCOPED_TRACE(test::Concat({hadUpdateUrl ? "with updateurl.txt: " : "", address}));
            fs::remove(startup / kUpdateUrlFileName);
            const std::string hostile =
                Serve("hostile.txt", test::Concat({"9.9\r\nredirect\r\n", address, "\r\n"}));
            // The updateurl.txt content includes a trailing CRLF, so the later comparison proves
            // the file was left untouched byte for byte.
            const std::string updateUrl = test::Concat({hostile, "\r\n"});
            if (hadUpdateUrl)
                test::WriteBytes(startup / kUpdateUrlFileName, Bytes(updateUrl));
            // With updateurl.txt present the workspace starts unreachable, so reaching hostile.txt
            // proves the file was read.
            workspace.updateAddress = hadUpdateUrl ? Nowhere() : hostile;
            test::ScriptedToolkit user;

            CheckUpdate(workspace, user, downloader);

            const std::string refusal = test::Concat(
                {"The update server redirected to an address that is not http or https: ",
                 address});
            EXPECT_EQ(user.events, (std::vector<std::string>{kChecking, Event("error", refusal)}));
            // In both setups the run's address ends at the file that carried the refused
            // redirection.
            EXPECT_EQ(workspace.updateAddress, hostile);
            if (hadUpdateUrl) {
                EXPECT_EQ(StartupText(kUpdateUrlFileName), updateUrl);
            } else {
                // The version file is still saved, but no updateurl.txt is created for a refused
                // address.
                EXPECT_EQ(FilesIn(startup.path()), std::vector<std::string>{kVersionFileName});
            }
        }
    }
}

TEST_F(UpdateCheckTest, RedirectionSchemeIsReadInAnyCase) {
    Serve("moved.txt", "1.3\r\n");
    const std::string port = std::to_string(server_->port());
    const std::string unused = std::to_string(test::UnusedLocalPort());
    struct Case {
        std::string address;
        std::string lastEvent;
    };
    // Mixed-case http and https schemes are accepted; the address is written and followed,
    // whatever the download then does.
    const Case cases[] = {
        {test::Concat({"HTTP://127.0.0.1:", port, "/", served_, "/moved.txt"}), Latest("1.3")},
        {test::Concat({"hTtP://127.0.0.1:", port, "/", served_, "/moved.txt"}), Latest("1.3")},
        // No TLS server here: that the move is written and followed is what counts.
        {test::Concat({"HtTpS://127.0.0.1:", unused, "/hcversion.txt"}), kVersionInfoFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        fs::remove(startup / kUpdateUrlFileName);
        workspace.updateAddress =
            Serve("mover.txt", test::Concat({"9.9\r\nredirect\r\n", c.address, "\r\n"}));
        test::ScriptedToolkit user;
        CheckUpdate(workspace, user, downloader);
        EXPECT_EQ(user.events, (std::vector<std::string>{kChecking, kWritingRedirection, kChecking,
                                                         c.lastEvent}));
        // The redirection is written with its letter case kept as served.
        EXPECT_EQ(StartupText(kUpdateUrlFileName), c.address);
    }
}

TEST_F(UpdateCheckTest, VersionThatIsNotANumberStopsTheCommand) {
    workspace.updateAddress = Serve("hcversion.txt", "abc\r\nupdate.zip\r\n");
    // The error escapes CheckUpdate; ADD_FAILURE is reached only if no exception is thrown, and
    // the events stop after the checking progress.
    try {
        Check();
        ADD_FAILURE() << "no error";
    } catch (const HueCastError& e) {
        EXPECT_STREQ(e.what(), "Invalid numeric input");
    }
    EXPECT_EQ(toolkit.events, std::vector<std::string>{kChecking});
}

}  // namespace
}  // namespace huecast::app

// CurlDownloader against a real HTTP server on 127.0.0.1 that moves, fails, stalls and sends too
// much on request: the limits that keep a download from saving garbage, filling the disk or
// hanging forever.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "UpdateTestServer.h"
#include "app/Downloader.h"
#include "app/UpdateCheck.h"
#include "support/TempDir.h"

namespace huecast::app {
namespace {

// GET /hops/N       N redirects in a row, then the body "1.3\r\n"
// GET /to/LOCATION  one redirect to LOCATION, taken verbatim
// GET /status/N     status N with an HTML error page
// GET /bytes/N      N bytes of a counting pattern, with their length announced
// GET /unannounced/N  the same N bytes without a length: the closed connection ends them
// GET /promise/N    a length of N announced, five bytes sent, the connection closed
// GET /stall        the headers and five bytes of a promised thousand, then silence
constexpr const char* kServerScript = R"PY(
import http.server, sys, time

class Handler(http.server.BaseHTTPRequestHandler):
    def reply(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.split("/", 2)[1:] + [""]
        kind, rest = parts[0], parts[1]
        if kind == "hops":
            hops = int(rest)
            if hops > 0:
                self.reply(302, b"", [("Location", "/hops/%d" % (hops - 1))])
            else:
                self.reply(200, b"1.3\r\n")
        elif kind == "to":
            self.reply(302, b"", [("Location", rest)])
        elif kind == "status":
            self.reply(int(rest), b"<html><body>error page</body></html>")
        elif kind == "bytes":
            self.reply(200, bytes(i % 251 for i in range(int(rest))))
        elif kind == "unannounced":
            self.send_response(200)
            self.end_headers()
            self.wfile.write(bytes(i % 251 for i in range(int(rest))))
        elif kind == "promise":
            self.send_response(200)
            self.send_header("Content-Length", rest)
            self.end_headers()
            self.wfile.write(b"PK\x03\x04\x14")
        elif kind == "stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b"1.3\r\n")
            self.wfile.flush()
            time.sleep(600)
        else:
            self.reply(404, b"")

class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

Server(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
)PY";

class RecordingProgress : public ProgressReporter {
  public:
    bool Update(int64_t done, int64_t total) override {
        EXPECT_GE(done, lastDone) << "progress went backwards";
        lastDone = done;
        lastTotal = total;
        ++calls;
        if (throwOnUpdate)
            throw std::runtime_error("reporter failed");
        return true;
    }
    int calls = 0;
    int64_t lastDone = 0;
    int64_t lastTotal = 0;
    bool throwOnUpdate = false;
};

class CurlDownloaderTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = new test::TempDir;
        const std::filesystem::path script = *scratch_ / "server.py";
        test::WriteBytes(script, std::vector<uint8_t>(kServerScript,
                                                      kServerScript + std::strlen(kServerScript)));
        server_ = new test::LocalHttpServer(
            test::LocalHttpServer::RunScript(script, *scratch_ / "server.log"));
    }
    static void TearDownTestSuite() {
        delete server_;
        delete scratch_;
    }

    std::string Url(const std::string& path) const { return server_->Url(path); }

    // More than any body these tests serve: only the limit's own tests come near it.
    static constexpr int64_t kRoomyLimit = 1 << 30;

    DownloadResult Fetch(const std::string& url, ProgressReporter* progress = nullptr) {
        return downloader.Download(url, destination, kRoomyLimit, progress);
    }

    // The folder holds exactly these files: nothing half-written was left behind.
    void ExpectFolderHolds(const std::vector<std::string>& names) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, names);
    }

    static test::TempDir* scratch_;
    static test::LocalHttpServer* server_;

    test::TempDir folder;
    std::filesystem::path destination = folder / "hcversion.txt";
    CurlDownloader downloader;
};

test::TempDir* CurlDownloaderTest::scratch_ = nullptr;
test::LocalHttpServer* CurlDownloaderTest::server_ = nullptr;

TEST_F(CurlDownloaderTest, FollowsAtMostFiveRedirects) {
    const DownloadResult five = Fetch(Url("hops/5"));
    ASSERT_EQ(five.status, DownloadStatus::Complete) << five.detail;
    EXPECT_EQ(test::ReadText(destination), "1.3\r\n");

    std::filesystem::remove(destination);
    EXPECT_EQ(Fetch(Url("hops/6")).status, DownloadStatus::Failed);
    ExpectFolderHolds({});
}

TEST_F(CurlDownloaderTest, RefusesEverySchemeButHttpAndHttps) {
    // A real file for file: to read, so that only the refusal can make the download fail.
    const std::filesystem::path local = folder / "local.txt";
    test::WriteBytes(local, {'1', '.', '3'});
    const std::string fileUrl = test::Concat({"file://", local.string()});
    const std::string port = std::to_string(server_->port());
    const std::vector<std::string> urls = {
        fileUrl,
        test::Concat({"FILE://", local.string()}),
        test::Concat({"ftp://127.0.0.1:", port, "/x"}),
        test::Concat({"gopher://127.0.0.1:", port, "/x"}),
        test::Concat({"dict://127.0.0.1:", port, "/x"}),
        Url(test::Concat({"to/", fileUrl})),
        Url(test::Concat({"to/ftp://127.0.0.1:", port, "/x"})),
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Fetch(url).status, DownloadStatus::Failed);
        ExpectFolderHolds({"local.txt"});
    }
}

TEST_F(CurlDownloaderTest, ErrorStatusFailsAndKeepsTheOlderFile) {
    test::WriteBytes(destination, {'o', 'l', 'd'});
    for (const char* status : {"400", "403", "404", "410", "500", "503"}) {
        SCOPED_TRACE(status);
        const DownloadResult result = Fetch(Url(test::Concat({"status/", status})));
        EXPECT_EQ(result.status, DownloadStatus::Failed);
        EXPECT_EQ(test::ReadText(destination), "old");
        ExpectFolderHolds({"hcversion.txt"});
    }
}

TEST_F(CurlDownloaderTest, UnreachableOrMalformedAddressFails) {
    const std::vector<std::string> urls = {
        test::LocalUrl(test::UnusedLocalPort(), "hcversion.txt"),
        "",
        "http://",
        "http://127.0.0.1:99999/x",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        EXPECT_EQ(Fetch(url).status, DownloadStatus::Failed);
        ExpectFolderHolds({});
    }
}

TEST_F(CurlDownloaderTest, GivesUpWhenTheServerStopsSending) {
    CurlLimits limits;
    limits.stallSeconds = 1;
    CurlDownloader impatient(limits);
    const DownloadResult result =
        impatient.Download(Url("stall"), destination, kRoomyLimit, nullptr);
    EXPECT_EQ(result.status, DownloadStatus::Failed);
    ExpectFolderHolds({});
}

TEST_F(CurlDownloaderTest, ReplacesTheOlderFileAndReportsProgressToTheEnd) {
    test::WriteBytes(destination, {'o', 'l', 'd'});
    RecordingProgress progress;
    const DownloadResult result = Fetch(Url("bytes/300000"), &progress);
    ASSERT_EQ(result.status, DownloadStatus::Complete) << result.detail;

    const std::vector<uint8_t> body = test::ReadBytes(destination);
    ASSERT_EQ(body.size(), 300000u);
    for (size_t i = 0; i < body.size(); ++i)
        ASSERT_EQ(body[i], i % 251) << "byte " << i;
    EXPECT_GE(progress.calls, 1);
    EXPECT_EQ(progress.lastDone, 300000);
    EXPECT_EQ(progress.lastTotal, 300000);
    ExpectFolderHolds({"hcversion.txt"});
}

TEST_F(CurlDownloaderTest, DestinationThatCannotBeWrittenIsAFailedDownload) {
    const std::vector<std::filesystem::path> destinations = {
        folder / "no such folder" / "x.zip",
        folder.path(),  // a folder cannot be replaced by the file
    };
    for (const auto& target : destinations) {
        SCOPED_TRACE(target.string());
        EXPECT_EQ(downloader.Download(Url("bytes/10"), target, kRoomyLimit, nullptr).status,
                  DownloadStatus::Failed);
        ExpectFolderHolds({});
    }
}

TEST_F(CurlDownloaderTest, BodyLargerThanTheLimitFailsAndKeepsTheOlderFile) {
    enum class Outcome { Complete, OverLimit, OtherFailure };
    struct Case {
        const char* path;
        int64_t maxBytes;
        Outcome outcome;
    };
    // Announced lengths are refused before the body; unannounced ones as the limit is crossed,
    // also the limit 0, which libcurl's own length check reads as "no limit".
    const Case cases[] = {
        {"bytes/1000", 1000, Outcome::Complete},
        {"bytes/1001", 1000, Outcome::OverLimit},
        {"unannounced/1000", 1000, Outcome::Complete},
        {"unannounced/1001", 1000, Outcome::OverLimit},
        {"unannounced/5000000", 1000, Outcome::OverLimit},
        {"bytes/0", 0, Outcome::Complete},
        {"unannounced/0", 0, Outcome::Complete},
        {"bytes/1", 0, Outcome::OverLimit},
        {"unannounced/1", 0, Outcome::OverLimit},
        // The archive's limit, beyond 32 bits of a signed count: one byte more is refused at
        // once; exactly the limit is accepted and only the short body fails.
        {"promise/2147483649", kMaxUpdateArchiveBytes, Outcome::OverLimit},
        {"promise/2147483648", kMaxUpdateArchiveBytes, Outcome::OtherFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        test::WriteBytes(destination, {'o', 'l', 'd'});
        const std::string url = Url(c.path);
        const DownloadResult result = downloader.Download(url, destination, c.maxBytes, nullptr);
        const std::string overLimit = test::Concat(
            {url, ": more than the ", std::to_string(c.maxBytes), " bytes this download accepts"});
        switch (c.outcome) {
            case Outcome::Complete: {
                ASSERT_EQ(result.status, DownloadStatus::Complete) << result.detail;
                const std::vector<uint8_t> body = test::ReadBytes(destination);
                EXPECT_EQ(static_cast<int64_t>(body.size()), c.maxBytes);
                for (size_t i = 0; i < body.size(); ++i)
                    ASSERT_EQ(body[i], i % 251) << i;
                break;
            }
            case Outcome::OverLimit:
                EXPECT_EQ(result.status, DownloadStatus::Failed);
                EXPECT_EQ(result.detail, overLimit);
                EXPECT_TRUE(test::ReadText(destination) == "old") << "the older file was replaced";
                break;
            case Outcome::OtherFailure:
                EXPECT_EQ(result.status, DownloadStatus::Failed);
                EXPECT_NE(result.detail, overLimit);
                EXPECT_TRUE(test::ReadText(destination) == "old") << "the older file was replaced";
                break;
        }
        ExpectFolderHolds({"hcversion.txt"});
    }
}

TEST_F(CurlDownloaderTest, FailingProgressReporterPropagatesAndLeavesNoFile) {
    RecordingProgress progress;
    progress.throwOnUpdate = true;
    EXPECT_THROW(Fetch(Url("bytes/1000"), &progress), std::runtime_error);
    ExpectFolderHolds({});
}

}  // namespace
}  // namespace huecast::app

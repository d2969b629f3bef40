#include "app/Downloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>

namespace huecast::app {
namespace {

// Schemes a download may use, also after a redirect: an address read from a downloaded file
// must never reach local files (file:) or anything else libcurl speaks.
constexpr const char* kAllowedProtocols = "http,https";

// The body of a download while it arrives: a new file beside the destination, so that the
// rename at the end is atomic and a failed or cancelled download leaves the old file alone.
// Removed on destruction unless committed.
class PartialFile {
public:
    explicit PartialFile(const std::filesystem::path& destination) : destination_(destination) {
        static std::atomic<unsigned> counter{0};
        for (unsigned attempt = 0; attempt < 100; ++attempt) {
            std::string name = ".";
            name += destination.filename().string();
            name += ".part-";
            name += std::to_string(::getpid());
            name += '-';
            name += std::to_string(counter++);
            temp_ = destination.parent_path() / name;
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ >= 0 || errno != EEXIST) break;
        }
        if (fd_ < 0) error_ = errno;
        created_ = fd_ >= 0;
    }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile() {
        if (fd_ >= 0) ::close(fd_);
        if (created_ && !committed_) ::unlink(temp_.c_str());
    }

    bool IsOpen() const { return fd_ >= 0; }
    std::string ErrorText() const { return std::strerror(error_); }

    bool Write(const char* data, size_t size) {
        while (size > 0) {
            ssize_t put = ::write(fd_, data, size);
            if (put < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return false;
            }
            data += put;
            size -= static_cast<size_t>(put);
        }
        return true;
    }

    // Makes the body durable and moves it into place.
    bool Commit() {
        if (::fsync(fd_) != 0 && errno != EINVAL) return Fail(errno);
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) return Fail(errno);
        if (::rename(temp_.c_str(), destination_.c_str()) != 0) return Fail(errno);
        committed_ = true;
        return true;
    }

private:
    bool Fail(int err) {
        error_ = err;
        return false;
    }

    std::filesystem::path destination_;
    std::filesystem::path temp_;
    int fd_ = -1;
    int error_ = 0;
    bool created_ = false;
    bool committed_ = false;
};

// What the libcurl callbacks share. A C callback must not let an exception through libcurl, so
// one thrown by the progress reporter waits here until the transfer has unwound.
struct Transfer {
    PartialFile* file = nullptr;
    ProgressReporter* progress = nullptr;
    bool cancelled = false;
    std::exception_ptr error;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    return transfer->file->Write(data, bytes) ? bytes : 0;
}

int ReportProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->cancelled || transfer->error) return 1;
    if (transfer->progress == nullptr) return 0;
    try {
        if (!transfer->progress->Update(done, total)) transfer->cancelled = true;
    } catch (...) {
        transfer->error = std::current_exception();
    }
    return transfer->cancelled || transfer->error ? 1 : 0;
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

// Every option that keeps a download safe and bounded; false if libcurl refused one of them,
// in which case nothing may be fetched.
bool Configure(CURL* curl, const std::string& url, const CurlLimits& limits, Transfer& transfer,
               char* errorText) {
    bool ok = curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
#if LIBCURL_VERSION_NUM >= 0x075500
    ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) == CURLE_OK;
#else
    (void)kAllowedProtocols;
    const long web = CURLPROTO_HTTP | CURLPROTO_HTTPS;
    ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS, web) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, web) == CURLE_OK;
#endif
    ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits.maxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds) ==
                   CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stallSeconds) == CURLE_OK;
    // No signals: a timed-out name lookup must not longjmp through our frames.
    ok = ok && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_USERAGENT, "HueCast") == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &ReportProgress) == CURLE_OK;
    ok = ok && curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK;
    return ok;
}

DownloadResult Failure(std::string detail) { return {DownloadStatus::Failed, std::move(detail)}; }

}  // namespace

CurlDownloader::CurlDownloader() : CurlDownloader(CurlLimits{}) {}

CurlDownloader::CurlDownloader(CurlLimits limits) : limits_(limits) {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

DownloadResult CurlDownloader::Download(const std::string& url,
                                        const std::filesystem::path& destination,
                                        ProgressReporter* progress) {
    EasyHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return Failure("libcurl could not start a transfer");
    PartialFile file(destination);
    if (!file.IsOpen()) return Failure(destination.string() + ": " + file.ErrorText());

    Transfer transfer;
    transfer.file = &file;
    transfer.progress = progress;
    char errorText[CURL_ERROR_SIZE] = {};
    if (!Configure(curl.get(), url, limits_, transfer, errorText)) {
        return Failure("libcurl refused the download's safety options");
    }
    const CURLcode rc = curl_easy_perform(curl.get());

    if (transfer.error) std::rethrow_exception(transfer.error);
    // A cancel counts even if the last bytes arrived meanwhile: the user said no.
    if (transfer.cancelled) return {DownloadStatus::Cancelled, {}};
    if (rc == CURLE_WRITE_ERROR) return Failure(destination.string() + ": " + file.ErrorText());
    if (rc != CURLE_OK) return Failure(errorText[0] != '\0' ? errorText : curl_easy_strerror(rc));
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299) {
        std::string detail = "HTTP status ";
        detail += std::to_string(status);
        return Failure(detail);
    }
    if (!file.Commit()) return Failure(destination.string() + ": " + file.ErrorText());
    return {DownloadStatus::Complete, {}};
}

}  // namespace huecast::app

#include "app/Downloader.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <span>

#include "common/Errors.h"
#include "common/SafeFile.h"

namespace huecast::app {
namespace {

// Schemes a download may use, also after a redirect: an address read from a downloaded file
// must never reach local files (file:) or anything else libcurl speaks.
constexpr const char* kAllowedProtocols = "http,https";

// What the libcurl callbacks share. A C callback must not let an exception through libcurl, so
// one thrown by the progress reporter waits here until the transfer has unwound.
struct Transfer {
    const WritePiece* write = nullptr;
    std::string writeError;
    int64_t maxBytes = 0;
    int64_t received = 0;  // never more than maxBytes
    bool tooLarge = false;
    ProgressReporter* progress = nullptr;
    bool cancelled = false;
    std::exception_ptr error;
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    // Checked before the piece is written, in a form that cannot overflow: a body whose length
    // was not announced is stopped at the limit, not after it.
    const int64_t room = transfer->maxBytes - transfer->received;
    if (static_cast<uint64_t>(bytes) > static_cast<uint64_t>(room)) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->received += static_cast<int64_t>(bytes);
    try {
        (*transfer->write)(std::span(reinterpret_cast<const uint8_t*>(data), bytes));
        return bytes;
    } catch (const IoError& e) {
        transfer->writeError = e.what();
    } catch (...) {
        transfer->error = std::current_exception();
    }
    return 0;
}

int ReportProgress(void* user, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    if (transfer->cancelled || transfer->error)
        return 1;
    if (transfer->progress == nullptr)
        return 0;
    try {
        if (!transfer->progress->Update(done, total))
            transfer->cancelled = true;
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
    // Refuses at once a body whose announced length is too large, before any of it arrives.
    // libcurl reads 0 as "no limit"; the write callback still holds the line then.
    ok = ok && curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(transfer.maxBytes)) == CURLE_OK;
    ok = ok &&
         curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectTimeoutSeconds) == CURLE_OK;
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

DownloadResult Failure(std::string detail) {
    return {DownloadStatus::Failed, std::move(detail)};
}

DownloadResult TooLarge(const std::string& url, int64_t maxBytes) {
    std::string detail = url;
    detail += ": more than the ";
    detail += std::to_string(maxBytes);
    detail += " bytes this download accepts";
    return Failure(detail);
}

}  // namespace

CurlDownloader::CurlDownloader() : CurlDownloader(CurlLimits{}) {}

CurlDownloader::CurlDownloader(CurlLimits limits) : limits_(limits) {
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
}

DownloadResult CurlDownloader::Download(const std::string& url,
                                        const std::filesystem::path& destination, int64_t maxBytes,
                                        ProgressReporter* progress) {
    EasyHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl)
        return Failure("libcurl could not start a transfer");

    // The body goes to a temporary file beside the destination that is renamed into place only
    // when the download is complete; throwing Abandon out of the writer removes it instead.
    struct Abandon {};
    DownloadResult result{DownloadStatus::Complete, {}};
    try {
        WriteFileReplacing(destination, [&](const WritePiece& write) {
            Transfer transfer;
            transfer.write = &write;
            transfer.progress = progress;
            transfer.maxBytes = std::max<int64_t>(maxBytes, 0);
            char errorText[CURL_ERROR_SIZE] = {};
            if (!Configure(curl.get(), url, limits_, transfer, errorText)) {
                result = Failure("libcurl refused the download's safety options");
                throw Abandon{};
            }
            const CURLcode rc = curl_easy_perform(curl.get());
            if (transfer.error)
                std::rethrow_exception(transfer.error);
            // A cancel counts even if the last bytes arrived meanwhile: the user said no.
            if (transfer.cancelled) {
                result = {DownloadStatus::Cancelled, {}};
                throw Abandon{};
            }
            if (transfer.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
                result = TooLarge(url, transfer.maxBytes);
                throw Abandon{};
            }
            if (rc == CURLE_WRITE_ERROR) {
                result = Failure(destination.string() + ": " + transfer.writeError);
                throw Abandon{};
            }
            if (rc != CURLE_OK) {
                result = Failure(errorText[0] != '\0' ? errorText : curl_easy_strerror(rc));
                throw Abandon{};
            }
            long status = 0;
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
            if (status < 200 || status > 299) {
                std::string detail = "HTTP status ";
                detail += std::to_string(status);
                result = Failure(detail);
                throw Abandon{};
            }
        });
    } catch (const Abandon&) {
        return result;
    } catch (const IoError& e) {
        return Failure(destination.string() + ": " + e.what());
    }
    return result;
}

}  // namespace huecast::app

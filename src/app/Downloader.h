// Fetching a URL into a local file, the one network operation HueCast has. The update check
// talks to the Downloader interface; CurlDownloader is the real one, built on libcurl.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/Toolkit.h"

namespace huecast::app {

enum class DownloadStatus {
    Complete,   // the whole body is at the destination
    Failed,     // nothing usable arrived; the destination is as it was
    Cancelled,  // the user stopped it; the destination is as it was
};

struct DownloadResult {
    DownloadStatus status = DownloadStatus::Failed;
    std::string detail;  // why it failed, for logs and tests; empty when complete or cancelled
};

class Downloader {
  public:
    virtual ~Downloader() = default;
    // Fetches `url` into `destination`, replacing it only when the whole body has arrived.
    // A body of more than `maxBytes` bytes (>= 0) fails as soon as that is known, so a server
    // cannot fill the disk. `progress` (may be null) hears about every step and can cancel.
    // Never throws for a network or file failure: they are results.
    virtual DownloadResult Download(const std::string& url,
                                    const std::filesystem::path& destination, int64_t maxBytes,
                                    ProgressReporter* progress) = 0;
};

// How long CurlDownloader waits before it gives up, and how far it follows a server's moves.
struct CurlLimits {
    long connectTimeoutSeconds = 30;
    long stallSeconds = 60;  // no byte at all for this long ends the transfer
    long maxRedirects = 5;
};

// A blocking download with libcurl's easy interface. Only http and https are fetched, also
// across redirects, so an address from a downloaded file can never read local files or talk
// other protocols. A final HTTP status other than 2xx is a failure, never a saved error page.
class CurlDownloader : public Downloader {
  public:
    CurlDownloader();
    explicit CurlDownloader(CurlLimits limits);

    DownloadResult Download(const std::string& url, const std::filesystem::path& destination,
                            int64_t maxBytes, ProgressReporter* progress) override;

  private:
    CurlLimits limits_;
};

}  // namespace huecast::app

// StagedWrites: temporary files beside their destinations, renamed into place together, and the
// signal handling that removes them when the program is interrupted.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

#include "common/Errors.h"
#include "common/FileDescriptor.h"
#include "common/Messages.h"
#include "common/SafeFile.h"

namespace huecast {
namespace {

// ---- Temporary files in flight, for the signal handler ----
//
// A signal handler can reach nothing but static storage, so the paths of the temporary files
// being written live in this fixed table: the one piece of process-wide state of the core. A
// slot is claimed with an atomic exchange, filled, then published; the handler reads published
// slots only and calls nothing but unlink, sigaction and raise.
constexpr int kInFlightSlots = 32;
enum SlotState : int { kFree = 0, kFilling = 1, kPublished = 2 };
struct InFlightSlot {
    std::atomic<int> state{kFree};
    char path[PATH_MAX];
};
InFlightSlot g_inFlight[kInFlightSlots];

// Returns the slot index, or -1 when the path is too long or every slot is taken; such a file
// is then only cleaned up by a later write into its folder.
int PublishInFlight(const std::string& path) {
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kInFlightSlots; ++i) {
        int expected = kFree;
        if (!g_inFlight[i].state.compare_exchange_strong(expected, kFilling))
            continue;
        std::memcpy(g_inFlight[i].path, path.c_str(), path.size() + 1);
        g_inFlight[i].state.store(kPublished);
        return i;
    }
    return -1;
}

void WithdrawInFlight(int slot) {
    if (slot >= 0)
        g_inFlight[slot].state.store(kFree);
}

void RemoveInFlightAndResignal(int signalNumber) {
    const int savedErrno = errno;
    for (auto& slot : g_inFlight) {
        if (slot.state.load() == kPublished)
            ::unlink(slot.path);
    }
    // The handler was installed with SA_RESETHAND | SA_NODEFER: the default action is back in
    // place, so raising the signal again ends the program the way the signal says.
    ::raise(signalNumber);
    errno = savedErrno;
}

// ---- Temporary names ----

constexpr std::string_view kTempPrefix = ".huecast-";
constexpr std::string_view kTempSuffix = ".tmp";

// Short and of fixed shape whatever the destination's name, so it fits wherever that name does.
std::string TemporaryName(unsigned serial) {
    std::string name(kTempPrefix);
    name += std::to_string(static_cast<long>(::getpid()));
    name += '-';
    name += std::to_string(serial);
    name += kTempSuffix;
    return name;
}

// Removes temporary files in `folder` whose writer no longer exists (killed, or the machine
// lost power). Anything that cannot be read or removed is left alone: this is tidying, not a
// condition for writing.
void RemoveAbandonedTemporaries(const std::filesystem::path& folder) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    DIR* dir = ::opendir(where.c_str());
    if (dir == nullptr)
        return;
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        long pid = 0;
        if (!ParseTemporaryName(entry->d_name, &pid) || pid == self)
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// ---- Destinations ----

struct Destination {
    std::filesystem::path finalPath;  // the file to replace, after following symbolic links
    bool exists = false;
    struct stat info {};
};

std::filesystem::path ReadLinkTarget(const std::filesystem::path& link, const std::string& asked) {
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0)
        throw IoErrorFromErrno(errno, asked);
    if (static_cast<size_t>(length) >= target.size())
        throw IoErrorFromErrno(ENAMETOOLONG, asked);
    target.resize(static_cast<size_t>(length));
    const std::filesystem::path targetPath(target);
    return targetPath.is_absolute() ? targetPath : link.parent_path() / targetPath;
}

// Follows symbolic links to the file that is really replaced; refuses anything that is not a
// regular file, so a device, FIFO or socket given as the output is never turned into a file.
Destination ResolveDestination(const std::filesystem::path& path) {
    const std::string asked = path.string();
    if (path.filename().empty())
        throw IoErrorFromErrno(EINVAL, asked);
    // What the name finally reaches, links followed by the kernel itself: this also catches the
    // links of /proc/self/fd (and so /dev/stdout) to pipes and sockets, whose targets are not
    // names a walk could follow.
    struct stat reached {};
    if (::stat(path.c_str(), &reached) == 0 && !S_ISREG(reached.st_mode) &&
        !S_ISDIR(reached.st_mode))
        throw IoError(msg::kNotRegularFile, asked);
    Destination destination;
    destination.finalPath = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(destination.finalPath.c_str(), &destination.info) != 0) {
            if (errno == ENOENT)
                return destination;
            throw IoErrorFromErrno(errno, asked);
        }
        if (S_ISLNK(destination.info.st_mode)) {
            destination.finalPath = ReadLinkTarget(destination.finalPath, asked);
            continue;
        }
        if (S_ISDIR(destination.info.st_mode))
            throw IoErrorFromErrno(EISDIR, asked);
        if (!S_ISREG(destination.info.st_mode))
            throw IoError(msg::kNotRegularFile, asked);
        destination.exists = true;
        return destination;
    }
    throw IoErrorFromErrno(ELOOP, asked);
}

// The replaced file's owner, group and permissions, without the bits that would let the new
// content run with someone else's rights.
void CarryOverOwnership(int fd, const struct stat& old) {
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
        (void)::fchown(fd, old.st_uid, old.st_gid);
    (void)::fchmod(fd, old.st_mode & 0777);
}

void SyncFolder(const std::filesystem::path& folder) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

}  // namespace

struct StagedWrites::Pending {
    std::string asked;  // the path the caller named, for messages
    std::filesystem::path finalPath;
    std::filesystem::path tempPath;
    int slot = -1;
};

StagedWrites::StagedWrites() = default;

StagedWrites::~StagedWrites() {
    for (const Pending& p : pending_) {
        ::unlink(p.tempPath.c_str());
        WithdrawInFlight(p.slot);
    }
}

void StagedWrites::Stage(const std::filesystem::path& path,
                         const std::function<void(int fd, const std::string& asked)>& write) {
    const Destination destination = ResolveDestination(path);
    const std::filesystem::path folder = destination.finalPath.parent_path();
    RemoveAbandonedTemporaries(folder);

    static std::atomic<unsigned> serial{0};
    Pending pending;
    pending.asked = path.string();
    pending.finalPath = destination.finalPath;
    FileDescriptor file(-1);
    for (unsigned attempt = 0;; ++attempt) {
        pending.tempPath = folder / TemporaryName(serial++);
        // Published before it exists, so that no moment passes where an interrupt would miss it.
        pending.slot = PublishInFlight(pending.tempPath.string());
        // Readable too, for producers that read back what they wrote (a TIFF writer may).
        file = FileDescriptor(
            ::open(pending.tempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (file.get() >= 0)
            break;
        const int err = errno;
        WithdrawInFlight(pending.slot);
        if (err != EEXIST || attempt >= 100)
            throw IoErrorFromErrno(err, pending.asked);
    }
    pending_.push_back(pending);  // from here on the destructor removes it

    if (destination.exists)
        CarryOverOwnership(file.get(), destination.info);
    write(file.get(), pending.asked);
    if (::fsync(file.get()) != 0 && errno != EINVAL)
        throw IoErrorFromErrno(errno, pending.asked);
    if (const int err = file.CloseReportingErrno(); err != 0)
        throw IoErrorFromErrno(err, pending.asked);
}

void StagedWrites::Add(const std::filesystem::path& path, const ProduceFile& produce) {
    Stage(path, [&produce](int fd, const std::string& asked) {
        WritebackPacer pacer;
        produce([fd, &asked, &pacer](std::span<const uint8_t> piece) {
            WriteAllTo(fd, piece, asked);
            pacer.Wrote(fd, piece.size());
        });
    });
}

void StagedWrites::AddRandomAccess(const std::filesystem::path& path,
                                   const ProduceFileAt& produceAt) {
    Stage(path, [&produceAt](int fd, const std::string&) { produceAt(fd); });
}

void StagedWrites::Add(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    Add(path, [bytes](const WritePiece& write) { write(bytes); });
}

void StagedWrites::Commit() {
    // Something may have taken a destination's place while the files were written; check again
    // so that a device node put there meanwhile is still never replaced.
    for (const Pending& p : pending_) {
        if (ResolveDestination(p.asked).finalPath != p.finalPath)
            throw IoErrorFromErrno(EAGAIN, p.asked);
    }
    while (!pending_.empty()) {
        const Pending& p = pending_.front();
        if (::rename(p.tempPath.c_str(), p.finalPath.c_str()) != 0)
            throw IoErrorFromErrno(errno, p.asked);
        WithdrawInFlight(p.slot);
        SyncFolder(p.finalPath.parent_path());
        pending_.erase(pending_.begin());
    }
}

void WriteFileReplacingAt(const std::filesystem::path& path, const ProduceFileAt& produceAt) {
    StagedWrites writes;
    writes.AddRandomAccess(path, produceAt);
    writes.Commit();
}

bool ParseTemporaryName(std::string_view name, long* pid) {
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix))
        return false;
    name.remove_prefix(kTempPrefix.size());
    name.remove_suffix(kTempSuffix.size());
    const size_t dash = name.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == name.size())
        return false;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, *pid);
    if (error != std::errc() || end != name.data() + dash || *pid <= 0)
        return false;
    for (char c : name.substr(dash + 1))
        if (c < '0' || c > '9')
            return false;
    return true;
}

void InstallInterruptCleanup() {
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (::sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction cleanup {};
        cleanup.sa_handler = RemoveInFlightAndResignal;
        sigemptyset(&cleanup.sa_mask);
        cleanup.sa_flags = SA_RESETHAND | SA_NODEFER;
        ::sigaction(signalNumber, &cleanup, nullptr);
    }
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace huecast

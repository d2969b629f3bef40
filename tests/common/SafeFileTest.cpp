/*
 * Exercises the file layer on real folders. It covers capped whole-file reads, replacing writes
 * that go through a temporary file in the destination's folder, staged writes committed together,
 * removal of temporaries left by dead processes or interrupted writes, and first-line reads. After
 * each write most tests check three things: the resulting content, the metadata of whatever stood
 * at the path, and that the folder holds no extra entry. Some tests fork children, lower resource
 * limits or change signal handlers, and the shared ones are restored before any expectation runs.
 */
#include "common/SafeFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "common/Errors.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using test::FolderEntries;
using test::ReadText;
using test::TempDir;
using test::WriteBytes;

// Runs f and returns the IoError's message, or "no error" if f returns normally. Other exception
// types pass through, so a FormatError fails the test instead of being read as a text.
template <typename F>
std::string IoErrorTextOf(F&& f) {
    try {
        f();
    } catch (const IoError& e) {
        return e.what();
    }
    return "no error";
}

TEST(ReadFileBytes, ReadsWholeFileAndRefusesWhatItCannot) {
    TempDir dir;
    WriteFileReplacing(dir / "a.bin", std::string_view("abc\0def", 7));
    // Seven bytes with an embedded zero, so the size comes from the file and not from a string
    // end. A cap of 6, one byte short, is refused as a format error, not as an I/O error.
    EXPECT_EQ(ReadFileBytes(dir / "a.bin", 100).size(), 7u);
    EXPECT_THROW(ReadFileBytes(dir / "a.bin", 6), FormatError);
    EXPECT_EQ(IoErrorTextOf([&] { ReadFileBytes(dir / "missing", 100); }), "File not found");
    // A directory and a fifo are both refused as access denied. A read of a fifo with no writer
    // would otherwise wait.
    EXPECT_EQ(IoErrorTextOf([&] { ReadFileBytes(dir.path(), 100); }), "File access denied");
    ::mkfifo((dir / "fifo").c_str(), 0600);
    EXPECT_EQ(IoErrorTextOf([&] { ReadFileBytes(dir / "fifo", 100); }), "File access denied");
}

TEST(WriteFileReplacing, ReplacesContentKeepsPermissionsAndLeavesNoTemporary) {
    TempDir dir;
    const auto target = dir / "out.icm";
    // The mode is changed between the two writes, so the replacement has to take the old file's
    // mode rather than a default one.
    WriteFileReplacing(target, std::string_view("old content"));
    ::chmod(target.c_str(), 0640);
    WriteFileReplacing(target, std::string_view("new"));
    EXPECT_EQ(ReadText(target), "new");
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // A listing with only out.icm shows that no temporary file remains next to the result.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"out.icm"});
}

TEST(WriteFileReplacing, IntoMissingFolderFailsWithFileNotFound) {
    TempDir dir;
    // The intermediate folders do not exist, so the write fails with the not-found text and
    // nothing is created.
    EXPECT_EQ(
        IoErrorTextOf([&] { WriteFileReplacing(dir / "no/such/file", std::string_view("x")); }),
        "File not found");
}

TEST(WriteFileReplacing, OverADirectoryIsRefusedAndTheDirectoryStays) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    // A directory at the destination maps to access denied, and the directory must still be there
    // afterwards.
    EXPECT_EQ(IoErrorTextOf([&] { WriteFileReplacing(dir / "sub", std::string_view("x")); }),
              "File access denied");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

// A file-size limit makes the write fail part way, as a full disk would.
TEST(WriteFileReplacing, FailedWriteKeepsTheOldFileIntact) {
    TempDir dir;
    const auto target = dir / "profile.icm";
    WriteFileReplacing(target, std::string_view("the user's profile"));

    // SIGXFSZ is ignored so that passing the 4096-byte limit makes the write fail with EFBIG
    // instead of killing the test, and EFBIG maps to "Disk full". Both settings are put back
    // before the checks below.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string big(100000, 'x');
    const std::string text = IoErrorTextOf([&] { WriteFileReplacing(target, big); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(text, "Disk full");
    // The old content is untouched and no partly written temporary is left beside it.
    EXPECT_EQ(ReadText(target), "the user's profile");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"profile.icm"});
}

// lstat describes a link itself, not its target, so the later checks can tell a link that stayed a
// link from one that was replaced.
struct stat StatOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info;
}

// What stands at the destination decides what a save may do: regular files are replaced,
// links are followed to the file they name, and nothing else is ever touched.
TEST(WriteFileReplacing, DestinationsByKind) {
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> make;  // prepares dir / "out"
        bool written;
        std::string error;
    };
    // Absent and regular destinations are written. A fifo or socket gets the not-a-regular-file
    // message, and a directory gets access denied.
    const Case cases[] = {
        {"absent", [](const TempDir&) {}, true, ""},
        {"regular file",
         [](const TempDir& d) { WriteFileReplacing(d / "out", std::string_view("old")); }, true,
         ""},
        {"fifo", [](const TempDir& d) { ::mkfifo((d / "out").c_str(), 0600); }, false,
         "Not a regular file: nothing was written"},
        {"socket",
         [](const TempDir& d) {
             // Binding a Unix socket creates a socket file at the path, and it stays in the folder
             // after the descriptor is closed.
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (d / "out").c_str());
             ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
             ::close(fd);
         },
         false, "Not a regular file: nothing was written"},
        {"directory", [](const TempDir& d) { std::filesystem::create_directory(d / "out"); }, false,
         "File access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        c.make(dir);
        // For refused cases, the mode and inode taken here must match afterwards, which shows the
        // very same object is still in place and was not recreated.
        const struct stat before = StatOf(dir / "out");
        const std::string error =
            IoErrorTextOf([&] { WriteFileReplacing(dir / "out", std::string_view("new")); });
        if (c.written) {
            EXPECT_EQ(error, "no error");
            EXPECT_EQ(ReadText(dir / "out"), "new");
        } else {
            EXPECT_EQ(error, c.error);
            const struct stat after = StatOf(dir / "out");
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_ino, before.st_ino);
        }
        // Whether the write succeeds or is refused, the folder ends with only "out", so no
        // temporary survives either way.
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"out"});
    }
}

// Run as root, a save over a device node turned it into a regular file; /dev/stdout, a link
// through /proc/self/fd, was replaced by a regular file too.
TEST(WriteFileReplacing, DevicesAndPipesBehindLinksAreNeverReplaced) {
    // A character device is refused and is still a character device afterwards.
    EXPECT_EQ(IoErrorTextOf([&] { WriteFileReplacing("/dev/null", std::string_view("x")); }),
              "Not a regular file: nothing was written");
    EXPECT_TRUE(S_ISCHR(StatOf("/dev/null").st_mode));
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    // The path names the pipe's write end through /proc, so it is a link that resolves to a pipe
    // and is refused like a fifo.
    const std::string writeEnd =
        "/proc/self/fd/" + std::to_string(pipeEnds[1]);  // /dev/stdout into a pipe
    EXPECT_EQ(IoErrorTextOf([&] { WriteFileReplacing(writeEnd, std::string_view("x")); }),
              "Not a regular file: nothing was written");
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);

    TempDir dir;
    // Creating a device node needs root, so without it the rest of the test is skipped.
    if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "mknod needs root";
    // A relative link to the device node is refused just like the node itself. The node stays a
    // device and the link stays a link.
    std::filesystem::create_symlink("null", dir / "link");
    for (const char* name : {"null", "link"}) {
        EXPECT_EQ(IoErrorTextOf([&] { WriteFileReplacing(dir / name, std::string_view("x")); }),
                  "Not a regular file: nothing was written");
    }
    EXPECT_TRUE(S_ISCHR(StatOf(dir / "null").st_mode));
    EXPECT_TRUE(S_ISLNK(StatOf(dir / "link").st_mode));
}

TEST(WriteFileReplacing, SymbolicLinksStayLinksAndTheirTargetIsReplaced) {
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    WriteFileReplacing(dir / "real/profile.icm", std::string_view("old"));
    // The setup builds a relative link, a chain through an absolute path to that link, a dangling
    // link to a file not yet written, and a two-link loop.
    std::filesystem::create_symlink("real/profile.icm", dir / "relative.icm");
    std::filesystem::create_symlink(dir / "relative.icm", dir / "chain.icm");
    std::filesystem::create_symlink("real/new.icm", dir / "dangling.icm");
    std::filesystem::create_symlink("loop2", dir / "loop1");
    std::filesystem::create_symlink("loop1", dir / "loop2");

    // Writing through the chain replaces the final target, and both links along the way stay
    // links.
    WriteFileReplacing(dir / "chain.icm", std::string_view("through two links"));
    EXPECT_EQ(ReadText(dir / "real/profile.icm"), "through two links");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.icm"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "relative.icm"));

    // Writing through a dangling link creates the file the link names and keeps the link.
    WriteFileReplacing(dir / "dangling.icm", std::string_view("created"));
    EXPECT_EQ(ReadText(dir / "real/new.icm"), "created");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.icm"));

    // The loop fails as ELOOP does, with "Invalid filename". Afterwards real/ holds only the two
    // targets and no temporary.
    EXPECT_EQ(IoErrorTextOf([&] { WriteFileReplacing(dir / "loop1", std::string_view("x")); }),
              "Invalid filename");
    EXPECT_EQ(FolderEntries(dir / "real"), (std::vector<std::string>{"new.icm", "profile.icm"}));
}

TEST(WriteFileReplacing, KeepsOwnerAndPermissionsButNeverSetuid) {
    TempDir dir;
    const auto target = dir / "tool";
    WriteFileReplacing(target, std::string_view("old"));
    ::chmod(target.c_str(), 06755 | S_ISVTX);
    const bool root = ::geteuid() == 0;
    // Only root can give the file other owners, and then the replacement must keep that user and
    // group.
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 4321, 8765), 0);
    }
    WriteFileReplacing(target, std::string_view("new"));
    const struct stat info = StatOf(target);
    EXPECT_EQ(info.st_mode & 07777, 0755u);
    if (root) {
        EXPECT_EQ(info.st_uid, 4321u);
        EXPECT_EQ(info.st_gid, 8765u);
    }
}

// The temporary name must not grow with the destination's: a 255-byte name is legal.
TEST(WriteFileReplacing, EveryNameTheFileSystemAcceptsCanBeWritten) {
    TempDir dir;
    // Each name is written twice, so the second write replaces an existing file. 256 bytes is past
    // the usual 255-byte limit and maps to "Invalid filename".
    for (size_t length : {1u, 232u, 233u, 250u, 255u}) {
        const std::string name(length, 'n');
        WriteFileReplacing(dir / name, std::string_view("x"));
        WriteFileReplacing(dir / name, std::string_view("y"));
        EXPECT_EQ(ReadText(dir / name), "y") << length;
    }
    EXPECT_EQ(IoErrorTextOf(
                  [&] { WriteFileReplacing(dir / std::string(256, 'n'), std::string_view("x")); }),
              "Invalid filename");
}

// A process killed outright leaves its temporary file; the next write into the folder removes
// it when its owner is gone, and leaves those of living processes alone.
TEST(WriteFileReplacing, RemovesTemporariesOfProcessesThatNoLongerExist) {
    TempDir dir;
    // The child exits at once and is reaped, which leaves a pid with no living process behind it.
    const pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ::waitpid(dead, nullptr, 0);
    // Temporaries are named .huecast-<pid>-<n>.tmp. Pid 1 always exists, so that file stays, and
    // "x" is no pid, so that name is not treated as one of ours and is left alone.
    const std::string abandoned = ".huecast-" + std::to_string(dead) + "-7.tmp";
    const std::string living = ".huecast-1-3.tmp";
    const std::string foreign = ".huecast-x-3.tmp";
    for (const auto& name : {abandoned, living, foreign})
        WriteBytes(dir / name, {1, 2, 3});
    WriteFileReplacing(dir / "out.icm", std::string_view("x"));
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{living, foreign, "out.icm"}));
}

TEST(ParseTemporaryName, KnowsItsOwnNamesOnly) {
    struct Case {
        std::string_view name;
        bool ours;
        long pid;
    };
    // A name is accepted only with the ".huecast-" prefix, a positive decimal pid, a non-empty
    // decimal counter and ".tmp" exactly at the end. Pid 0, a minus sign, letters in either number
    // and trailing text are all refused.
    const Case cases[] = {
        {".huecast-123-0.tmp", true, 123}, {".huecast-9-44.tmp", true, 9},
        {".huecast--1-0.tmp", false, 0},   {".huecast-123-.tmp", false, 0},
        {".huecast-12a-1.tmp", false, 0},  {"huecast-1-1.tmp", false, 0},
        {".huecast-1-1.tmpx", false, 0},   {".huecast-0-1.tmp", false, 0},
        {".huecast-1-1x.tmp", false, 0},
    };
    for (const auto& c : cases) {
        long pid = 0;
        EXPECT_EQ(ParseTemporaryName(c.name, &pid), c.ours) << c.name;
        // The pid is compared only for accepted names, because a refused name promises nothing
        // about it.
        if (c.ours) {
            EXPECT_EQ(pid, c.pid) << c.name;
        }
    }
}

// Previews and other sets of files are replaced all or none.
TEST(StagedWrites, AFailureOnTheLastFileLeavesTheEarlierOnesAsTheyWere) {
    TempDir dir;
    for (const char* name : {"a.png", "b.png", "c.png"})
        WriteFileReplacing(dir / name, std::string_view("old"));
    // The third file's writer sends two bytes and then throws ENOSPC. The error escapes the block,
    // and none of the three files may be replaced.
    const std::string text = IoErrorTextOf([&] {
        StagedWrites writes;
        writes.Add(dir / "a.png",
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("new"), 3));
        writes.Add(dir / "b.png",
                   std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("new"), 3));
        writes.Add(dir / "c.png", [&](const WritePiece& write) {
            write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("ne"), 2));
            throw IoErrorFromErrno(ENOSPC, (dir / "c.png").string());
        });
        writes.Commit();
    });
    EXPECT_EQ(text, "Disk full");
    for (const char* name : {"a.png", "b.png", "c.png"})
        EXPECT_EQ(ReadText(dir / name), "old") << name;
    // The folder holds only the originals, so none of the staged temporaries is left behind after
    // the failure.
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"a.png", "b.png", "c.png"}));

    // On the success path, Add alone replaces nothing, and only Commit makes both new contents
    // visible.
    StagedWrites writes;
    writes.Add(dir / "a.png", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("A"), 1));
    writes.Add(dir / "b.png", std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("B"), 1));
    EXPECT_EQ(ReadText(dir / "a.png"), "old") << "nothing replaced before the commit";
    writes.Commit();
    EXPECT_EQ(ReadText(dir / "a.png") + ReadText(dir / "b.png"), "AB");
}

// A signal in the middle of a write removes the temporary file, and the signal still ends the
// program the way it says; the old file survives.
TEST(InstallInterruptCleanup, SignalsDuringAWriteLeaveNothingBehind) {
    // For each signal, a child installs the cleanup, writes a 64 KiB piece and then pauses inside
    // the write. The pipe tells the parent that the temporary file now exists.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        TempDir dir;
        WriteFileReplacing(dir / "big.bmp", std::string_view("old picture"));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            InstallInterruptCleanup();
            WriteFileReplacing(dir / "big.bmp", [&](const WritePiece& write) {
                const std::vector<uint8_t> piece(1 << 16, 7);
                write(piece);
                (void)::write(ready[1], "r", 1);
                for (;;)
                    ::pause();
            });
            // WriteFileReplacing never returns here, and _exit keeps the child from ever running
            // the rest of the test program.
            _exit(0);
        }
        char byte = 0;
        // Blocking until the child's byte arrives makes sure the two-entry check below sees the
        // temporary file.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        EXPECT_EQ(FolderEntries(dir.path()).size(), 2u)
            << "the temporary file exists during the write";
        ::kill(child, signalNumber);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(ready[0]);
        ::close(ready[1]);
        // The cleanup must not swallow the signal: the child's status has to report death by that
        // same signal, not a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"big.bmp"});
        EXPECT_EQ(ReadText(dir / "big.bmp"), "old picture");
    }
}

TEST(ReadFirstLine, StopsAtTheFirstLineEnd) {
    TempDir dir;
    struct Case {
        std::string_view content;
        std::string line;
    };
    // An empty file gives an empty line, and text with no line end comes back whole. CRLF and LF
    // both end the line, and a leading CRLF gives an empty first line.
    const Case cases[] = {
        {"", ""},
        {"/home/user/profiles", "/home/user/profiles"},
        {"first\r\nsecond\r\n", "first"},
        {"first\nsecond", "first"},
        {"\r\nsecond", ""},
    };
    for (const auto& c : cases) {
        WriteFileReplacing(dir / "t.txt", c.content);
        EXPECT_EQ(ReadFirstLine(dir / "t.txt"), c.line) << c.content;
    }
}

}  // namespace
}  // namespace huecast

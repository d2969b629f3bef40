#include "common/SafeFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "common/Errors.h"
#include "support/TempDir.h"

namespace huecast {
namespace {

using test::ReadText;
using test::TempDir;

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
    EXPECT_EQ(ReadFileBytes(dir / "a.bin", 100).size(), 7u);
    EXPECT_THROW(ReadFileBytes(dir / "a.bin", 6), FormatError);
    EXPECT_EQ(IoErrorTextOf([&] { ReadFileBytes(dir / "missing", 100); }), "File not found");
    EXPECT_EQ(IoErrorTextOf([&] { ReadFileBytes(dir.path(), 100); }), "File access denied");
    ::mkfifo((dir / "fifo").c_str(), 0600);
    EXPECT_EQ(IoErrorTextOf([&] { ReadFileBytes(dir / "fifo", 100); }), "File access denied");
}

TEST(WriteFileReplacing, ReplacesContentKeepsPermissionsAndLeavesNoTemporary) {
    TempDir dir;
    const auto target = dir / "out.icm";
    WriteFileReplacing(target, std::string_view("old content"));
    ::chmod(target.c_str(), 0640);
    WriteFileReplacing(target, std::string_view("new"));
    EXPECT_EQ(ReadText(target), "new");
    struct stat info {};
    ::stat(target.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"out.icm"});
}

TEST(WriteFileReplacing, IntoMissingFolderFailsWithFileNotFound) {
    TempDir dir;
    EXPECT_EQ(IoErrorTextOf([&] { WriteFileReplacing(dir / "no/such/file", std::string_view("x")); }),
              "File not found");
}

TEST(WriteFileReplacing, OverADirectoryIsRefusedAndTheDirectoryStays) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(IoErrorTextOf([&] { WriteFileReplacing(dir / "sub", std::string_view("x")); }),
              "File access denied");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
}

// A file-size limit makes the write fail part way, as a full disk would.
TEST(WriteFileReplacing, FailedWriteKeepsTheOldFileIntact) {
    TempDir dir;
    const auto target = dir / "profile.icm";
    WriteFileReplacing(target, std::string_view("the user's profile"));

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
    EXPECT_EQ(ReadText(target), "the user's profile");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"profile.icm"});
}

TEST(ReadFirstLine, StopsAtTheFirstLineEnd) {
    TempDir dir;
    struct Case {
        std::string_view content;
        std::string line;
    };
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

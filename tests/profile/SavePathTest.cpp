/*
 * Tests that ReadSavePath gives nothing until WriteSavePath has run, then exactly what was
 * written, stored in savepath.txt with no line end, even when the path is empty.
 */
#include "profile/SavePath.h"

#include <gtest/gtest.h>

#include "support/TempDir.h"

namespace huecast {
namespace {

using test::TempDir;

TEST(SavePath, AbsentUntilWrittenThenOneLineWithoutLineEnd) {
    TempDir dir;
    EXPECT_EQ(ReadSavePath(dir.path()), std::nullopt);
    WriteSavePath(dir.path(), "/home/me/profiles");
    EXPECT_EQ(test::ReadText(dir / "savepath.txt"), "/home/me/profiles");
    EXPECT_EQ(ReadSavePath(dir.path()), "/home/me/profiles");
    WriteSavePath(dir.path(), "");
    EXPECT_EQ(ReadSavePath(dir.path()), "");
}

TEST(SavePath, ReadsOnlyTheFirstLine) {
    TempDir dir;
    // A CRLF line end followed by more text: reading stops at the carriage return, so neither it
    // nor the x comes back.
    test::WriteBytes(dir / "savepath.txt", {'/', 't', 'm', 'p', '\r', '\n', 'x'});
    EXPECT_EQ(ReadSavePath(dir.path()), "/tmp");
}

}  // namespace
}  // namespace huecast

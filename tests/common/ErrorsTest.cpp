/*
 * Checks how system error numbers become the messages shown to the user, and that an IoError keeps
 * the file path apart from its message text.
 */
#include "common/Errors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace huecast {
namespace {

TEST(IoErrorText, MapsSystemErrorsToTheStandardTexts) {
    struct Case {
        int err;
        const char* text;
    };
    // Several numbers share one text: name problems, descriptor limits and refusals each collapse
    // to one message, while a number with no mapping, such as EIO, becomes "I/O error" followed by
    // its number.
    const Case cases[] = {
        {ENOENT, "File not found"},      {ENAMETOOLONG, "Invalid filename"},
        {ENOTDIR, "Invalid filename"},   {EMFILE, "Too many open files"},
        {ENFILE, "Too many open files"}, {EACCES, "File access denied"},
        {EROFS, "File access denied"},   {EISDIR, "File access denied"},
        {ENOSPC, "Disk full"},           {EFBIG, "Disk full"},
        {ELOOP, "Invalid filename"},     {EIO, "I/O error 5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IoErrorText(c.err), c.text) << c.err;
}

TEST(IoErrorText, ErrorKeepsThePathApartFromTheText) {
    IoError error = IoErrorFromErrno(ENOENT, "/nowhere/x.icm");
    EXPECT_STREQ(error.what(), "File not found");
    EXPECT_EQ(error.path(), "/nowhere/x.icm");
}

}  // namespace
}  // namespace huecast

// The platform's readers of outside files and the text of their messages: which kinds of file are
// read, which are refused and with what reason, the caps, and what a message may show.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileRead.h"
#include "platform/FileWrite.h"
#include "platform/Log.h"

namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("korvessa_fileread_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path(name), std::ios::binary) << text;
    }
    fs::path dir_;
};

// Every kind of path, and what the game's own reader and the player's reader make of it.
TEST_F(FileReadTest, KindsOfFileAndTheirReasons) {
    write("plain.txt", "hello\n");
    fs::create_directory(path("folder"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink(path("loop_b"), path("loop_a"));
    fs::create_symlink(path("loop_a"), path("loop_b"));
    fs::create_symlink(path("plain.txt"), path("link"));

    struct Case {
        std::string file;
        const char* found;  // readRegularFile's answer: the text, or the reason
        const char* named;  // readNamedFile's
    };
    const Case cases[] = {
        {path("plain.txt"), "hello\n", "hello\n"},
        {path("link"), "hello\n", "hello\n"},
        {path("none"), "file not found", "file not found"},
        {path("plain.txt") + "/under", "file not found", "file not found"},
        {path("folder"), "is a directory", "is a directory"},
        {path("loop_a"), "is a loop of links", "is a loop of links"},
        // A FIFO nobody writes to: refused by the one, an empty stream to the other; neither waits.
        {path("fifo"), "is not a regular file", ""},
        {"/dev/null", "is not a regular file", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto found = platform::readRegularFile(c.file, 1024, "a test file", &error);
        EXPECT_EQ(found ? *found : error, c.found) << c.file;
        error.clear();
        const auto named = platform::readNamedFile(c.file, 1024, "a test file", &error);
        EXPECT_EQ(named ? *named : error, c.named) << c.file;
        EXPECT_EQ(platform::notRegularFile(c.file).value_or("regular"),
                  std::string(found ? "regular" : c.found))
            << c.file;
    }
}

TEST_F(FileReadTest, CapsAreExactAndNamedInTheReason) {
    write("eight.txt", "12345678");
    std::string error;
    EXPECT_EQ(platform::readRegularFile(path("eight.txt"), 8, "a test file", &error), "12345678");
    EXPECT_FALSE(platform::readRegularFile(path("eight.txt"), 7, "a test file", &error));
    EXPECT_EQ(error, "is larger than the 7 bytes a test file may be");
    // A stream without end stops at the cap, whose reason reads the same.
    EXPECT_FALSE(platform::readNamedFile("/dev/zero", 3u << 20, "an input script", &error));
    EXPECT_EQ(error, "is larger than the 3 MB an input script may be");
    EXPECT_FALSE(platform::readRegularFile("/dev/zero", 3u << 20, "an input script", &error));
    EXPECT_EQ(error, "is not a regular file");

    EXPECT_EQ(platform::formatByteCap(16u << 20), "16 MB");
    EXPECT_EQ(platform::formatByteCap(512u << 10), "512 KB");
    EXPECT_EQ(platform::formatByteCap(1536u << 10), "1536 KB");
    EXPECT_EQ(platform::formatByteCap(1000), "1000 bytes");
    EXPECT_EQ(platform::formatByteCap(1), "1 byte");
}

TEST_F(FileReadTest, WholeFileWritesAreCheckedAndTellWhy) {
    std::string error;
    EXPECT_TRUE(platform::writeWholeFile(path("out.bin"), "whole", &error)) << error;
    EXPECT_EQ(platform::readRegularFile(path("out.bin"), 100, "a test file", &error), "whole");
    EXPECT_FALSE(platform::writeWholeFile(path("no/such/folder/out.bin"), "x", &error));
    EXPECT_EQ(error, "No such file or directory");
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(platform::writeWholeFile("/dev/full", "x", &error));
        EXPECT_EQ(error, "No space left on device");
    }
}

// What a message may carry to a terminal: text (UTF-8 included) as it is, every control byte,
// C1 control and stray byte as \xNN.
TEST(Printable, EscapesControlsAndStrayBytesOnly) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"run.txt:3: unknown key 'X'", "run.txt:3: unknown key 'X'"},
        {"back\\slash stays", "back\\slash stays"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"tab\tbell\a del\x7f", "tab\\x09bell\\x07 del\\x7f"},
        {"caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8f\xb0", "caf\xc3\xa9 \xe2\x86\x92 \xf0\x9f\x8f\xb0"},
        {"c1 \xc2\x9b csi", "c1 \\xc2\\x9b csi"},
        {"stray \xff\xfe and cut \xe2\x86", "stray \\xff\\xfe and cut \\xe2\\x86"},
        {"overlong \xc0\xaf, surrogate \xed\xa0\x80",
         "overlong \\xc0\\xaf, surrogate \\xed\\xa0\\x80"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::printable(c.in), c.out);
        // Escaping twice changes nothing more: messages may pass through twice.
        EXPECT_EQ(platform::printable(platform::printable(c.in)), c.out);
    }
}

}  // namespace

// The platform's readers of outside files and the text of their messages: which kinds of file are
// read, which are refused and with what reason, the caps, and what a message may show.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

// ---------------------------------------------------------------- files the player keeps

// What a killed save left beside the file is removed by the next save; everything else stays:
// a live save's file (it holds its lock), a recent one, other names, other kinds, other users.
TEST_F(FileReadTest, ASaveRemovesOnlyTheTemporaryFilesKilledSavesLeft) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    struct Left {
        std::string name;
        bool stays;
    };
    const std::vector<Left> files = {
        {"settings.txt.a1B2c3", false},  // a killed save's, an hour old
        {"settings.txt.Zz9900", false},
        {"settings.txt.fresh1", true},   // a second old: maybe a save under way
        {"settings.txt.held12", true},   // old, but its save is alive and holds it
        {"settings.txt.bak", true},      // the player's own copy
        {"settings.txt.a1B2c3d", true},  // seven letters: not mkstemp's
        {"settings.txt.a1-2c3", true},   // not letters and digits
        {"records.txt.a1B2c3", true},    // another file's
        {"settings.txt.dir123", true},   // a folder
        {"settings.txt.lnk123", true},   // a link
        {"settings.txt.oth123", true},   // another user's (when the test may make one)
    };
    for (const Left& f : files) {
        if (f.name == "settings.txt.dir123") {
            fs::create_directory(path(f.name));
        } else if (f.name == "settings.txt.lnk123") {
            fs::create_symlink("settings.txt.bak", path(f.name));
            continue;  // its own time is its target's
        } else {
            write(f.name, "half a sav");
        }
        if (f.name != "settings.txt.fresh1") {
            fs::last_write_time(path(f.name), old);
        }
    }
    const bool otherUser = ::chown(path("settings.txt.oth123").c_str(), 65534, 65534) == 0;
    const int held = ::open(path("settings.txt.held12").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    std::string error;
    ASSERT_TRUE(platform::replaceFile(path("settings.txt"), "volume = 0.5\n", &error)) << error;
    ::close(held);
    EXPECT_EQ(platform::readRegularFile(path("settings.txt"), 100, "a test file", &error),
              "volume = 0.5\n");
    for (const Left& f : files) {
        if (f.name == "settings.txt.oth123" && !otherUser) {
            continue;
        }
        EXPECT_EQ(fs::exists(fs::symlink_status(path(f.name))), f.stays) << f.name;
    }
}

// A file that is a link (a folder of dotfiles) stays a link: the file it leads to is replaced,
// through any number of links, relative or absolute, and keeps its permission bits.
TEST_F(FileReadTest, ASaveOfALinkReplacesWhatItLeadsTo) {
    fs::create_directories(path("dotfiles/korvessa"));
    write("dotfiles/korvessa/settings.txt", "volume = 1\n");
    fs::permissions(path("dotfiles/korvessa/settings.txt"), fs::perms(0640));
    fs::create_directory(path("config"));
    fs::create_symlink("../dotfiles/korvessa/settings.txt", path("config/hop.txt"));
    fs::create_symlink(path("config/hop.txt"), path("config/settings.txt"));
    std::string error;
    ASSERT_TRUE(platform::replaceFile(path("config/settings.txt"), "volume = 0.2\n", &error))
        << error;
    EXPECT_TRUE(fs::is_symlink(path("config/settings.txt")));
    EXPECT_TRUE(fs::is_symlink(path("config/hop.txt")));
    EXPECT_EQ(
        platform::readRegularFile(path("dotfiles/korvessa/settings.txt"), 100, "a file", &error),
        "volume = 0.2\n");
    EXPECT_EQ(fs::status(path("dotfiles/korvessa/settings.txt")).permissions(), fs::perms(0640));
    // Nothing but the file beside it.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(path("dotfiles/korvessa")), fs::directory_iterator()),
        1);

    // A link to a file not made yet: it is made where the link leads.
    fs::create_symlink("../dotfiles/korvessa/records.txt", path("config/records.txt"));
    ASSERT_TRUE(platform::replaceFile(path("config/records.txt"), "1\n", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(path("config/records.txt")));
    EXPECT_EQ(
        platform::readRegularFile(path("dotfiles/korvessa/records.txt"), 100, "a file", &error),
        "1\n");

    // What a save cannot go through, with the reason; nothing is left behind.
    fs::create_symlink("loop_b", path("config/loop_a"));
    fs::create_symlink("loop_a", path("config/loop_b"));
    fs::create_symlink("../dotfiles", path("config/folder"));
    fs::create_symlink("/dev/null", path("config/device"));
    fs::create_symlink("no/such/folder/x", path("config/nowhere"));
    struct Refused {
        const char* name;
        const char* why;
    };
    for (const Refused& r :
         {Refused{"loop_a", "is a loop of links"}, Refused{"folder", "is a directory"},
          Refused{"device", "is not a regular file"},
          Refused{"nowhere", "No such file or directory"}}) {
        error.clear();
        EXPECT_FALSE(platform::replaceFile(path(std::string("config/") + r.name), "x", &error));
        EXPECT_EQ(error, r.why) << r.name;
        EXPECT_TRUE(fs::is_symlink(path(std::string("config/") + r.name))) << r.name;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(path("config")), fs::directory_iterator()), 8);
}

// Saves of the same file at once take turns: each one's change is made over the other's.
TEST_F(FileReadTest, UpdatesAtOnceEachKeepTheOthers) {
    const std::string file = path("count.txt");
    constexpr int EACH = 50;
    auto add = [&] {
        for (int i = 0; i < EACH; ++i) {
            std::string error;
            EXPECT_TRUE(platform::updateFile(
                file, 100,
                [](const std::optional<std::string>& now) {
                    return std::to_string((now ? std::stoi(*now) : 0) + 1);
                },
                &error))
                << error;
        }
    };
    std::thread other(add);
    add();
    other.join();
    std::string error;
    EXPECT_EQ(platform::readRegularFile(file, 100, "a file", &error), std::to_string(2 * EACH));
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

// The line file under the trace and the input recording: what it writes, and the two messages a
// player sees when the disk says no.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "flixel/system/FlxLineFile.h"
#include "flixel/system/FlxTrace.h"
#include "flixel/system/InputRecorder.h"

namespace {

using flixel::FlxLineFile;

class LineFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() /
                ("korvessa_lines_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt");
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::string readAll() const {
        std::ifstream in(path_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path path_;
};

TEST_F(LineFileTest, WritesTextAsGivenAndReopeningTruncates) {
    FlxLineFile file("trace");
    std::string error;
    ASSERT_TRUE(file.open(path_.string(), &error)) << error;
    EXPECT_TRUE(file.isOpen());
    file.write("one\n");
    file.write("two ");
    file.write("halves\n");
    // Nothing is held back in a buffer: what was written is in the file at once.
    EXPECT_EQ(readAll(), "one\ntwo halves\n");

    ASSERT_TRUE(file.open(path_.string(), &error)) << error;
    file.write("fresh\n");
    EXPECT_TRUE(file.close(&error));
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readAll(), "fresh\n");
}

TEST_F(LineFileTest, ClosedFileIgnoresWritesAndClosesCleanly) {
    FlxLineFile file("recording");
    file.write("lost\n");
    std::string error = "untouched";
    EXPECT_TRUE(file.close(&error));
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST(LineFileMessages, NamesThePathAndWhatCouldNotBeOpened) {
    const std::string dir = "/nonexistent/korvessa/dir/";
    for (const char* what : {"trace", "recording"}) {
        FlxLineFile file(what);
        std::string error;
        EXPECT_FALSE(file.open(dir + "f.txt", &error));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(error.rfind(dir + "f.txt: cannot write the " + what + " (", 0), 0u) << error;
        EXPECT_EQ(error.back(), ')') << error;
    }
}

// A full disk: the first failed write is kept (later ones are not tried) and reported once, with
// the system's reason, when the file is closed.
TEST(LineFileMessages, FullDiskIsReportedOnceOnClose) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    const std::string big(64 * 1024, 'x');
    std::string error;

    flixel::FlxTrace trace;
    ASSERT_TRUE(trace.open("/dev/full", &error)) << error;
    trace.writeFrame(1);
    EXPECT_FALSE(trace.close(&error));
    EXPECT_EQ(error, "/dev/full: could not write the whole trace (No space left on device)");

    flixel::InputRecorder recorder;
    ASSERT_TRUE(recorder.open("/dev/full", &error)) << error;
    EXPECT_FALSE(recorder.close(&error));
    EXPECT_EQ(error, "/dev/full: could not write the whole recording (No space left on device)");

    FlxLineFile file("trace");
    ASSERT_TRUE(file.open("/dev/full", &error)) << error;
    file.write(big);
    EXPECT_TRUE(file.failed());
    EXPECT_FALSE(file.close(&error));
    EXPECT_EQ(error, "/dev/full: could not write the whole trace (No space left on device)");
    // Failure belongs to the file that had it: the next one starts clean.
    ASSERT_TRUE(file.open("/dev/null", &error)) << error;
    file.write("fine\n");
    EXPECT_TRUE(file.close(&error));
}

}  // namespace

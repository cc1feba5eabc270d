// Running a profile: a read error ends it with its message, after the lines read so far.

#include "frontend/profiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "main_fixture.h"

namespace {

using ProfilesTest = MainFixture;

// A stream that reading fails on: a directory opened as a file (start-up itself runs
// regular files only, so this is the one way to see the message).
TEST_F(ProfilesTest, AReadErrorIsReported) {
    std::string dir = ::testing::TempDir() + "norva_profile_dir." + std::to_string(getpid());
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    std::FILE* f = std::fopen(dir.c_str(), "r");
    rmdir(dir.c_str());
    if (!f) GTEST_SKIP() << "this system opens no directory as a stream";
    run_profile_file(f);
    EXPECT_EQ(taken(), "norva: Error while reading the profile\n");
}

}  // namespace

// Tests of the package directory lookup: the variable, the local folder, the built-in path.
#include "interp/base/paths.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

/* Runs a lookup from another folder with VEMRA_PACKAGES set or unset, and puts both
   back afterwards. */
class package_path : public ::testing::Test {
protected:
    // SetUp and TearDown must mirror each other, because the variable, the working folder and the
    // cached path all belong to the process.
    void SetUp() override
    {
        char here[PATH_MAX];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        home = here;
        const char *env = std::getenv("VEMRA_PACKAGES");
        // Unset and empty are different states here, so had_env records which one TearDown has to
        // restore.
        had_env = env != nullptr;
        if (env) saved_env = env;
        // The process id keeps test programs that run at the same time out of each other's folder.
        scratch = fs::temp_directory_path() / ("vemra_paths_" + std::to_string(getpid()));
        fs::create_directories(scratch);
        ASSERT_EQ(chdir(scratch.c_str()), 0);
        // An answer cached by an earlier test would otherwise hide the variable and folder set up
        // here.
        vemra_package_path_reset();
    }
    void TearDown() override
    {
        // The process leaves the scratch folder before it is deleted, so that it does not stay in
        // a removed directory.
        EXPECT_EQ(chdir(home.c_str()), 0);
        fs::remove_all(scratch);
        if (had_env) setenv("VEMRA_PACKAGES", saved_env.c_str(), 1);
        else unsetenv("VEMRA_PACKAGES");
        vemra_package_path_preset(nullptr);
        vemra_package_path_reset();
    }
    std::string home, saved_env;
    bool had_env = false;
    fs::path scratch;
};

TEST_F(package_path, variable_wins_and_is_cached)
{
    setenv("VEMRA_PACKAGES", "/somewhere", 1);
    EXPECT_STREQ(vemra_package_path(), "/somewhere");
    // There is no reset after this change, so the next lookup must still give the first value.
    setenv("VEMRA_PACKAGES", "/elsewhere", 1);
    EXPECT_STREQ(vemra_package_path(), "/somewhere");
}

TEST_F(package_path, empty_variable_counts_as_set)
{
    setenv("VEMRA_PACKAGES", "", 1);
    EXPECT_STREQ(vemra_package_path(), "");
}

TEST_F(package_path, local_folder_before_the_built_in_path)
{
    unsetenv("VEMRA_PACKAGES");
    fs::create_directories(scratch / "packages");
    EXPECT_STREQ(vemra_package_path(), "./packages");
}

TEST_F(package_path, built_in_path_from_any_folder)
{
    unsetenv("VEMRA_PACKAGES");
    std::string found = vemra_package_path();
    EXPECT_TRUE(fs::is_directory(found)) << found;
    // The scratch folder holds no packages folder, so only the built-in path can answer, and it
    // must exist with its start-up file.
    EXPECT_TRUE(fs::exists(fs::path(found) / "vemra" / "init.vem")) << found;
}

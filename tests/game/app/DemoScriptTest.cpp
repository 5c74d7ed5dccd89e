// scripts/play, the way a newcomer starts the game: with no display it builds only the game and
// plays a headless demo whose saved data goes to a scratch folder, never the player's profile.
// setup, cmake and the game are stand-ins here that note how they were called.
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

TEST(DemoScript, BuildsOnlyTheGameAndKeepsTheDemoOutOfTheProfile) {
    const fs::path root = orbtest::freshScratchDir("demo-script", "tree");
    const fs::path home = root / "home", log = root / "log";
    fs::create_directories(home);
    fs::create_directories(log);
    fs::create_directories(root / "scripts");
    fs::copy_file(fs::path(ORB_SOURCE_DIR) / "scripts" / "play", root / "scripts" / "play");
    ASSERT_TRUE(orbtest::writeFile(root / "scripts" / "setup", "exit 0\n"));
    // cmake notes each call; the build leaves a game that notes its arguments and, like the real
    // one, saves into the folder it is given, or else into the profile.
    const std::string game =
        "#!/usr/bin/env bash\n"
        "printf '%s\\n' \"$@\" > '" +
        (log / "game").string() +
        "'\n"
        "dir=\"$HOME/.local/share/veltranix\"\n"
        "while [ $# -gt 0 ]; do [ \"$1\" = --data-dir ] && dir=\"$2\"; shift; done\n"
        "mkdir -p \"$dir\" && echo saved > \"$dir/GD\"\n"
        "echo \"$dir\" > '" +
        (log / "dir").string() + "'\n";
    ASSERT_TRUE(orbtest::writeFile(log / "game.sh", game));
    const std::string cmake = "#!/usr/bin/env bash\n"
                              "echo \"$*\" >> '" +
                              (log / "cmake").string() +
                              "'\n"
                              "if [ \"$1\" = --build ]; then mkdir -p build/release/game && "
                              "cp '" +
                              (log / "game.sh").string() +
                              "' build/release/game/veltranix && "
                              "chmod +x build/release/game/veltranix; fi\n";
    fs::create_directories(root / "bin");
    ASSERT_TRUE(orbtest::writeFile(root / "bin" / "cmake", cmake));
    fs::permissions(root / "bin" / "cmake", fs::perms::owner_all, fs::perm_options::add);

    const std::string cmd =
        "cd '" + root.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + home.string() +
        "' TMPDIR='" + root.string() + "' PATH='" + (root / "bin").string() + ":" +
        std::getenv("PATH") + "' bash scripts/play --seed 3 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;

    const std::vector<std::string> calls = lines(orbtest::readFile(log / "cmake"));
    EXPECT_EQ(calls, (std::vector<std::string>{"--preset release",
                                               "--build --preset release --target veltranix"}));
    const std::vector<std::string> args = lines(orbtest::readFile(log / "game"));
    EXPECT_EQ(args.back(), "3") << "the player's own arguments come last";
    EXPECT_NE(std::find(args.begin(), args.end(), "--headless"), args.end());
    const std::vector<std::string> dir = lines(orbtest::readFile(log / "dir"));
    ASSERT_EQ(dir.size(), 1u);
    EXPECT_EQ(dir[0].rfind(home.string(), 0), std::string::npos)
        << "the demo saved into the profile: " << dir[0];
    EXPECT_FALSE(fs::exists(dir[0])) << "the scratch folder is left behind";
    EXPECT_FALSE(fs::exists(home / ".local"));
}

} // namespace

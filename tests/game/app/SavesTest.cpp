// The running game writes its kept files between frames only: no file is replaced while a step
// runs, and what the steps changed (a death's best score, the steering time) is on disk after
// its frame. Headless, the ship held on the left from the first step until the boss hits it.
#include "app/KivApplication.h"
#include "game/GameFixture.h"

#include "platform/Application.h"
#include "platform/FileUtils.h"
#include "scene/Stepper.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <sys/stat.h>

namespace {

class SavesTest : public gametest::GameTest {
protected:
    // Each kept file's identity: an atomic replace gives it a new one; 0 when missing.
    std::array<ino_t, 2> identities() const {
        std::array<ino_t, 2> out{};
        const char* names[] = {"GD", "SETTINGS"};
        for (size_t i = 0; i < out.size(); ++i) {
            struct stat st {};
            out[i] = ::stat((dataDir + names[i]).c_str(), &st) == 0 ? st.st_ino : 0;
        }
        return out;
    }
};

TEST_F(SavesTest, TheRunningGameWritesItsFilesBetweenFramesOnly) {
    KivApplication app(KivApplication::FirstScene::Game);
    orb::RunConfig config;
    config.mode = orb::RunMode::Headless;
    config.windowSize = {360, 640};
    config.maxFrames = 40 * 60;
    std::array<ino_t, 2> seen = identities();
    int insideSteps = 0, betweenSteps = 0;
    config.beforeStep = [&](uint64_t step) {
        if (step == 0) orb::touchBegan(orb::Vec2(50, 300)); // held: flies, fires, scores
        const auto now = identities();
        betweenSteps += now != seen ? 1 : 0;
        seen = now;
    };
    config.afterStep = [&](uint64_t) { insideSteps += identities() != seen ? 1 : 0; };
    ASSERT_EQ(app.run(config), 0);
    EXPECT_EQ(insideSteps, 0) << "a file was written inside a step";
    EXPECT_GT(betweenSteps, 0) << "nothing was saved after a frame";
    bool ok = false;
    const orb::ValueMap gd = orb::FileUtils::valueMapFromPlist(
        orb::FileUtils::getInstance()->getStringFromFile(dataDir + "GD"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_GT(gd.at("SCORE").asInt(), 0) << "the death's best score was not saved";
}

} // namespace

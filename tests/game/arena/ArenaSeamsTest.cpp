// The arena parts inside a running game: the shots follow the ship's state and fate, the bonus
// units freeze with the ship's death and thaw with its revive, and the relayed events reach the
// background (a collected token slows the game and makes the backdrop glow; a level-up warps it).
#include "arena/KivBg.h"
#include "arena/KivBullets.h"
#include "arena/KivSurprise.h"
#include "boss/KivBoss.h"
#include "data/Textures.h"
#include "game/GameFixture.h"

#include "render/LayerColor.h"
#include "scene/Scheduler.h"

namespace gametest {
namespace {

// Each test pushes a started game through its own entry points (ship state, death, revive, end,
// relayed events) or puts a bonus unit on the ship, then reads the result from the bullets, the
// bonus units, the saved data or the background. SetUp loads the textures before the game is
// created and steps one frame, so a test begins with the ship still blinking in. Tests that need
// shots must first wait until the ship is active. The scene and game pointers are borrowed and
// last only as long as the running scene.
class ArenaSeamsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Kiv::Textures::initAndPreload();
        scene = startGame();
        ASSERT_NE(scene, nullptr);
        game = scene->getGame();
        game->getBoss()->pause(); // no attack starts: nothing but these tests touches the ship
        orb::stepFrames(1);
    }
    KivBullets* bullets() const { return game->getBullets(); }
    KivSurprise* surprise() const { return game->getSurprise(); }

    KivGameScene* scene = nullptr;
    KivGame* game = nullptr;
};

TEST_F(ArenaSeamsTest, ShotsStartOnlyForAnActiveMovingShipAndStopWithIt) {
    // Firing is decided when the state is set, not when the ship turns active. Left set during the
    // blink therefore stays silent even after the blink ends, and only the later change to Right
    // starts the loop.
    game->setHeroState(KivHero::State::Left);
    orb::stepFrames(10);
    EXPECT_FALSE(bullets()->isFiring()) << "the ship is still blinking in";
    orb::stepSeconds(1.5);
    ASSERT_TRUE(game->getHero()->isActive());
    EXPECT_FALSE(bullets()->isFiring()) << "becoming active does not start them";
    game->setHeroState(KivHero::State::Right);
    EXPECT_TRUE(bullets()->isFiring());
    game->setHeroState(KivHero::State::Left);
    EXPECT_EQ(bullets()->getNumberOfRunningActions(), 1u) << "one loop, not two";
    game->setHeroState(KivHero::State::Stop);
    EXPECT_FALSE(bullets()->isFiring());
}

TEST_F(ArenaSeamsTest, DeathFreezesTheBonusUnitsAndTheShotsReviveRestartsBoth) {
    // Waits out the blink, because a state set earlier would start no shots and the freeze would
    // have nothing to stop.
    orb::stepSeconds(1.6);
    game->setHeroState(KivHero::State::Left);
    ASSERT_TRUE(bullets()->isFiring());
    game->heroKilled();
    EXPECT_TRUE(surprise()->isPaused());
    EXPECT_FALSE(bullets()->isFiring());
    const float elapsed = surprise()->getContainer(KivSurprise::TypeUnit::Star).elapsed;
    orb::stepSeconds(2.0);
    EXPECT_FLOAT_EQ(surprise()->getContainer(KivSurprise::TypeUnit::Star).elapsed, elapsed)
        << "no roll timer runs while the ship is destroyed";

    game->heroRevived();
    EXPECT_FALSE(surprise()->isPaused());
    EXPECT_TRUE(bullets()->isFiring()) << "a revive fires even before the next state change";
    orb::stepFrames(1);
    EXPECT_GT(surprise()->getContainer(KivSurprise::TypeUnit::Star).elapsed, elapsed);

    game->endGame();
    EXPECT_TRUE(surprise()->isPaused());
    EXPECT_FALSE(bullets()->isFiring());
}

TEST_F(ArenaSeamsTest, ACollectedTokenSlowsTheGameAndTheBackdropGlows) {
    // Showing the unit by hand at the ship's position avoids waiting for a random roll. One frame
    // then detects the contact and frees the unit.
    KivSurprise::Unit* token = surprise()->getContainer(KivSurprise::TypeUnit::SlowMotion).units[0];
    token->showUnit(6.0f, game->getHero()->getPosition());
    orb::stepFrames(1);
    EXPECT_TRUE(token->free) << "collected where the ship stands";
    orb::stepSeconds(1.0);
    EXPECT_LT(orb::Director::getInstance()->getScheduler()->getTimeScale(), 1.0f);
    EXPECT_NE(game->getBackground()->getGradient()->getEndColor(),
              game->getBackground()->baseBottomColor);
}

TEST_F(ArenaSeamsTest, ACollectedStarIsSavedByTheHud) {
    KivSurprise::Unit* star = surprise()->getContainer(KivSurprise::TypeUnit::Star).units[0];
    star->showUnit(5.0f, game->getHero()->getPosition());
    orb::stepFrames(1);
    // The star passes from the bonus unit through the game's events to the HUD, which writes the
    // count.
    EXPECT_EQ(Kiv::GD::Shared::getInstance()->getSaved().get("CNT_STARS").asInt(), 1);
    EXPECT_EQ(playsOf("sounds/star.ogg"), 1);
}

TEST_F(ArenaSeamsTest, ARelayedLevelUpWarpsTheBackground) {
    // The event goes to the game, not the background, so this fails if the relay is cut. Forty
    // frames fall inside the held part of the warp, after the climb that ends at about frame 35.
    game->onNotify(GameEvent::LevelUp, json98::Json(0));
    orb::stepFrames(40);
    EXPECT_FLOAT_EQ(game->getBackground()->getPrivateScheduler()->getTimeScale(),
                    KivBg::kWarpScale);
}

} // namespace
} // namespace gametest

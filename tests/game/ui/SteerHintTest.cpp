// The steering hint of a player's first games: shown in a fresh data folder's first game, gone
// once the ship moves, the steered time kept in SETTINGS across games until it is enough; both
// looks lie inside the screen with each word on its own half; and it draws no random numbers.
#include "boss/KivBoss.h"
#include "data/GD.h"
#include "game/GameFixture.h"

#include "render/Label.h"
#include "ui/KivSteerHint.h"

#include <cstdlib>

namespace gametest {
namespace {

double steeredSaved() {
    // What the file holds, as the next launch reads it.
    Kiv::Settings fromDisk;
    return fromDisk.getSteeredSec();
}

class SteerHintTest : public GameTest {};

TEST_F(SteerHintTest, FirstGamesShowItUntilTheShipHasMovedAFewSecondsInAll) {
    const struct {
        double steerSec;
        bool die; // else the player leaves for a new game
    } games[] = {{2.5, true}, {2.0, false}};
    double total = 0;
    for (const auto& g : games) {
        SCOPED_TRACE(total);
        KivGameScene* scene = startGame();
        orb::stepFrames(1);
        KivSteerHint* hint = scene->getSteerHint();
        ASSERT_NE(hint, nullptr) << "steered " << total << " s so far";
        EXPECT_TRUE(hint->isVisible());
        EXPECT_EQ(hint->getLook(), KivSteerHint::Look::Keys) << "no touch screen here";
        orb::stepSeconds(1.0); // a newcomer waits: the hint stays
        EXPECT_TRUE(hint->isVisible());
        EXPECT_FALSE(hint->isFading());
        orb::keyPressed(orb::KeyCode::LeftArrow);
        EXPECT_TRUE(hint->isFading());
        orb::stepSeconds(g.steerSec);
        orb::keyReleased(orb::KeyCode::LeftArrow);
        EXPECT_FALSE(hint->isVisible()) << "faded out once the ship moved";
        EXPECT_NEAR(hint->getSteeredSec(), g.steerSec, 0.02);
        orb::stepSeconds(0.5); // standing still counts for nothing
        total += g.steerSec;
        if (g.die) {
            scene->getGame()->getBoss()->pause();
            scene->getGame()->onNotify(GameEvent::HeroHit, json98::Json(0)); // no star: the end
            EXPECT_NEAR(steeredSaved(), total, 0.05) << "saved at the end of the game";
        } else {
            orb::Director::getInstance()->reset(); // the scene goes: what it counted is saved
            EXPECT_NEAR(steeredSaved(), total, 0.05);
        }
        EXPECT_NEAR(Kiv::GD::Shared::getInstance()->getSettings().getSteeredSec(), total, 0.05);
        orb::Director::getInstance()->reset();
    }
    ASSERT_FALSE(KivSteerHint::wanted(total));
    KivGameScene* scene = startGame();
    EXPECT_EQ(scene->getSteerHint(), nullptr) << "steered enough: no more hint";
}

// The same seeded game with and without the hint draws the same random numbers.
TEST_F(SteerHintTest, TheHintDrawsNoRandomNumbers) {
    long next[2] = {0, 0};
    for (int withHint : {1, 0}) {
        orb::Director::getInstance()->reset();
        if (!withHint) Kiv::GD::Shared::getInstance()->getSettings().addSteeredSec(100);
        setup = Kiv::GameSetup::seeded(77);
        KivGameScene* scene = startGame();
        ASSERT_EQ(scene->getSteerHint() != nullptr, withHint == 1);
        orb::stepSeconds(2.0);
        orb::keyPressed(orb::KeyCode::RightArrow);
        orb::stepSeconds(1.0);
        orb::keyReleased(orb::KeyCode::RightArrow);
        next[withHint] = lrand48();
    }
    EXPECT_EQ(next[0], next[1]);
}

// Both looks, on the narrowest and the widest view: every word inside the visible area, HOLD
// LEFT on the left half and HOLD RIGHT on the right one.
TEST_F(SteerHintTest, EachWordSitsOnItsOwnHalfInsideTheScreen) {
    const struct { float w, h; } frames[] = {{1080, 2520}, {1080, 1920}, {1200, 1600}};
    for (const auto& f : frames)
        for (auto look : {KivSteerHint::Look::Keys, KivSteerHint::Look::Halves}) {
            SCOPED_TRACE(std::to_string(int(f.w)) + "x" + std::to_string(int(f.h)) +
                         (look == KivSteerHint::Look::Keys ? " keys" : " halves"));
            orb::Director* d = orb::Director::getInstance();
            d->setFrameSize(f.w, f.h);
            const orb::Vec2 o = d->getVisibleOrigin();
            const orb::Size v = d->getVisibleSize();
            auto hint =
                KivSteerHint::create(look, {o.x + v.width / 2, o.y + v.height / 2 + 36}, 162);
            ASSERT_NE(hint, nullptr);
            int words = 0;
            for (orb::Node* child : hint->getChildren()) {
                auto* label = dynamic_cast<orb::Label*>(child);
                if (!label) continue;
                ++words;
                const orb::Rect box = label->getBoundingBox();
                EXPECT_GE(box.getMinX(), o.x);
                EXPECT_LE(box.getMaxX(), o.x + v.width);
                const bool left = label->getString() == "HOLD LEFT";
                EXPECT_TRUE(left || label->getString() == "HOLD RIGHT") << label->getString();
                const float middle = o.x + v.width / 2;
                EXPECT_TRUE(left ? box.getMaxX() < middle : box.getMinX() > middle)
                    << label->getString();
            }
            EXPECT_EQ(words, 2) << "the font was not generated";
        }
}

} // namespace
} // namespace gametest

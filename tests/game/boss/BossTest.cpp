// The boss: stages and their explosions, the four lists and their shuffle, the walk through
// them, the pause between attacks, hit polling and the relay of the attacks' events.
#include "boss/KivAbility.h"
#include "boss/KivAbilityLasers.h"
#include "boss/KivAbilityRockets.h"
#include "game/boss/BossStage.h"

#include "render/Sprite.h"
#include "skeleton/ArmatureDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>

namespace gametest {
namespace {

using Kiv::Abilities::Id;

class BossTest : public BossStage {
protected:
    orb::skeleton::AnimationState* lastState() const {
        auto* display = dynamic_cast<orb::skeleton::ArmatureDisplay*>(boss->getBossDisplay());
        return display ? display->getAnimation()->getLastAnimationState() : nullptr;
    }
};

// --- stages --------------------------------------------------------------------------------

TEST_F(BossTest, StagesAdvanceOnePerScoreChangeUpToEightAndEachAfterTheFirstExplodes) {
    makeBoss();
    EXPECT_EQ(boss->getStage(), -1);
    boss->run();
    EXPECT_EQ(boss->getStage(), 0);
    EXPECT_EQ(spy.count(GameEvent::Boom), 0) << "entering stage 0 makes no explosion";

    // score handed in -> stage after the call
    const struct {
        int score, stage;
    } rows[] = {
        {49, 0},   {50, 1},   {149, 1},  {100000, 2}, {100000, 3}, {300, 3},    {499, 3}, {500, 4},
        {1999, 5}, {1999, 6}, {1999, 7}, {1999, 7},   {2000, 8},   {100000, 8}, {0, 8},
    };
    int booms = 0;
    for (const auto& r : rows) {
        const int before = boss->getStage();
        boss->stageBoss(r.score);
        EXPECT_EQ(boss->getStage(), r.stage) << "score " << r.score;
        if (r.stage != before) ++booms;
        EXPECT_EQ(spy.count(GameEvent::Boom), booms) << "score " << r.score;
    }
    EXPECT_EQ(booms, 8);

    for (const LoggedEvent& e : spy.events) {
        ASSERT_EQ(e.event, GameEvent::Boom) << "no shake is asked for with a stage";
        const json98::Json& p = e.payload;
        EXPECT_FLOAT_EQ(p["x"].float_value(), bossAt.x);
        EXPECT_FLOAT_EQ(p["y"].float_value(), bossAt.y);
        // Exactly the number 1.3, not the float nearest it (1.2999999523...).
        EXPECT_EQ(p["size"].double_value(), 1.3);
        EXPECT_TRUE(p["soundOn"].bool_value());
        EXPECT_TRUE(p["psDetailOn"].bool_value());
        // The keys hold the dots themselves: there is no nested "psDetailColor" object.
        EXPECT_EQ(p["psDetailColor.r"].kind(), json98::Json::Int);
        EXPECT_EQ(p["psDetailColor.r"].int_value(), 255);
        EXPECT_EQ(p["psDetailColor.g"].int_value(), 213);
        EXPECT_EQ(p["psDetailColor.b"].int_value(), 157);
        EXPECT_EQ(p["psDetailColor"].kind(), json98::Json::Null);
    }
}

TEST_F(BossTest, AStageStepLastsTwoSecondsThenItsLoopCyclesOncePerSecond) {
    makeBoss();
    boss->run();
    ASSERT_NE(lastState(), nullptr) << "the boss skeleton is missing from the generated assets";
    boss->stageBoss(50);
    orb::skeleton::AnimationState* s = lastState();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getName(), "step_2");
    EXPECT_EQ(s->getPlayTimes(), 1);
    EXPECT_FLOAT_EQ(s->getTotalTime() / s->getTimeScale(), 2.0f);
    step(119);
    EXPECT_EQ(lastState()->getName(), "step_2");
    step(2);
    s = lastState();
    EXPECT_EQ(s->getName(), "loop_2");
    EXPECT_FLOAT_EQ(s->getTotalTime() / s->getTimeScale(), 1.0f);
}

TEST_F(BossTest, TwoQuickStageChangesBothEndOnTheLaterLoop) {
    makeBoss();
    boss->run();
    ASSERT_NE(lastState(), nullptr);
    boss->stageBoss(50);
    step(60);
    boss->stageBoss(150);
    step(62); // the first wait is over: it plays the loop of the stage the boss is in now
    EXPECT_EQ(lastState()->getName(), "loop_3");
    step(60);
    EXPECT_EQ(lastState()->getName(), "loop_3");
}

TEST_F(BossTest, BodyRadiusIsHalfTheSmallerSideOfItsBreadPart) {
    makeBoss();
    auto* display = dynamic_cast<orb::skeleton::ArmatureDisplay*>(boss->getBossDisplay());
    ASSERT_NE(display, nullptr);
    const orb::Sprite* bread = display->getArmature()->getSlot("bread_back")->getDisplay();
    ASSERT_NE(bread, nullptr);
    const orb::Size size = bread->getContentSize();
    // "bread_back" is drawn 0.135 W wide.
    EXPECT_NEAR(size.width * display->getScale(), 48.6f, 1e-3f);
    EXPECT_NEAR(boss->getMinRadiusBoss(),
                0.5f * std::min(size.width, size.height) * 48.6f / size.width, 1e-3f);
    EXPECT_EQ(boss->getBossDisplay()->getLocalZOrder(), KivBoss::kZBody);
}

// --- lists ---------------------------------------------------------------------------------

TEST_F(BossTest, ListsHoldTheirMixOfAttacks) {
    const auto sets = KivBoss::unshuffledAbilitySets();
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].size(), 8u);
    EXPECT_EQ(sets[1].size(), 9u);
    EXPECT_EQ(sets[2].size(), 10u);
    ASSERT_EQ(sets[3].size(), 280u);
    // List 3 is ten times the same block of 28 with this mix.
    const std::map<Id, int> perBlock = {
        {Id::Pony, 5},    {Id::Cat, 5},       {Id::PortalRockets, 4},
        {Id::Aim, 4},     {Id::Spiral, 3},    {Id::SuperExplosionWithShield, 3},
        {Id::Popcorn, 2}, {Id::Boomerang, 1}, {Id::Rockets, 1}};
    for (int block = 0; block < 10; ++block) {
        std::map<Id, int> mix;
        for (int k = 0; k < 28; ++k)
            ++mix[sets[3][static_cast<size_t>(block * 28 + k)]];
        EXPECT_EQ(mix, perBlock) << "block " << block;
        EXPECT_TRUE(
            std::equal(sets[3].begin(), sets[3].begin() + 28, sets[3].begin() + block * 28));
    }
}

// Our own replay of the draws: the attacks are created before the shuffle, and the lasers draw
// one image per dot as they are; then per list, list 0 first, 30 swaps of i = lrand48() % n
// then j = lrand48() % n, applied to positions; the boss's lists must be that permutation of
// the unshuffled ones, and creating the boss draws nothing else.
TEST_F(BossTest, ShuffleIsThirtySwapsOfTwoDrawsPerListListZeroFirst) {
    makeBoss();
    const long afterBoss = lrand48();

    const auto before = KivBoss::unshuffledAbilitySets();
    srand48(kSeed);
    for (int dot = 0; dot < KivAbilityLasers::kDots; ++dot)
        lrand48();
    std::vector<std::vector<Id>> expected;
    for (const auto& list : before) {
        std::vector<size_t> pos(list.size());
        std::iota(pos.begin(), pos.end(), size_t{0});
        for (int k = 0; k < 30; ++k) {
            const long i = lrand48() % static_cast<long>(list.size());
            const long j = lrand48() % static_cast<long>(list.size());
            std::swap(pos[static_cast<size_t>(i)], pos[static_cast<size_t>(j)]);
        }
        std::vector<Id> shuffled;
        for (size_t p : pos)
            shuffled.push_back(list[p]);
        expected.push_back(shuffled);
    }
    EXPECT_EQ(boss->getAbilitySets(), expected);
    EXPECT_EQ(afterBoss, lrand48())
        << "the boss drew other values than the lasers' 220 and the shuffle's 240";
    EXPECT_NE(boss->getAbilitySets(), before) << "seed " << kSeed << " left the lists as they were";
}

TEST_F(BossTest, ForcedAttacksLoopInTheirOrderAfterTheSameDraws) {
    makeBoss();
    const long unforcedNext = lrand48();
    boss = nullptr;
    setup->forcedAbilities = {Id::Rockets, Id::Aim, Id::Aim};
    setup->seeds.setFixed(kSeed); // the same game again, forced
    makeBoss();
    EXPECT_EQ(lrand48(), unforcedNext) << "a forced game's attacks see the ordinary stream";
    boss->run();
    while (started.size() < 7 && frame < 60 * 600)
        step();
    std::vector<Id> names;
    for (const Started& s : started)
        names.push_back(s.id);
    ASSERT_GE(names.size(), 7u);
    names.resize(7);
    EXPECT_EQ(names, (std::vector<Id>{Id::Rockets, Id::Aim, Id::Aim, Id::Rockets, Id::Aim, Id::Aim,
                                      Id::Rockets}));
}

// --- the walk through the lists -------------------------------------------------------------

TEST_F(BossTest, FirstAttackIsTheSecondOfListZeroAndEachStarts0_4sAfterTheLastEnds) {
    // Placeholders and quick attacks alike: watch the pause, not the attacks.
    setup->forcedAbilities.clear();
    makeBoss();
    const auto sets = boss->getAbilitySets();
    EXPECT_EQ(boss->getCurrentAbilityId(), sets[0][0]);
    boss->run();
    EXPECT_EQ(boss->getCurrentAbilityId(), sets[0][1]) << "the cursor moves before it is read";
    EXPECT_EQ(boss->getCurrentAbility(), boss->getAbility(sets[0][1]));
    // A call between frames belongs to the next frame; its wait runs the 24 frames after.
    step(24);
    EXPECT_TRUE(started.empty());
    step(1);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].id, sets[0][1]);
    EXPECT_EQ(started[0].frame, 1 + 24);

    // The next attack is chosen as the current one ends (before the end is relayed) and
    // started 0.4 s later.
    std::vector<int> endFrames;
    struct EndWatch : KivObserver {
        std::function<void()> fn;
        void onNotify(GameEvent e, json98::Json) override {
            if (e == GameEvent::AbilityEnd) fn();
        }
    } watch;
    std::vector<std::pair<int, int>> cursorAtEnd;
    watch.fn = [&] {
        endFrames.push_back(frame);
        cursorAtEnd.push_back({boss->getSetIndex(), boss->getAbilityIndex()});
    };
    boss->attach(&watch);
    while (started.size() < 3 && frame < 60 * 60)
        step();
    ASSERT_EQ(started.size(), 3u);
    ASSERT_GE(endFrames.size(), 2u);
    EXPECT_EQ(started[1].frame, endFrames[0] + 24);
    EXPECT_EQ(started[2].frame, endFrames[1] + 24);
    EXPECT_EQ(started[1].id, sets[0][2]);
    EXPECT_EQ(started[2].id, sets[0][3]);
    EXPECT_EQ(cursorAtEnd[0], std::make_pair(0, 2));
}

TEST_F(BossTest, WalkGoesThroughTheListsInOrderThenWrapsToTheStartOfTheLastList) {
    makeBoss();
    const auto sets = boss->getAbilitySets();
    std::vector<std::pair<int, int>> walk; // cursor after each move
    // The first move is run()'s; 7 + 9 + 10 + 280 moves reach the last entry; one more wraps.
    for (int k = 0; k < 7 + 9 + 10 + 280 + 2; ++k) {
        if (k == 0)
            boss->run();
        else
            boss->nextAbility();
        walk.push_back({boss->getSetIndex(), boss->getAbilityIndex()});
        ASSERT_EQ(
            boss->getCurrentAbilityId(),
            sets[static_cast<size_t>(walk.back().first)][static_cast<size_t>(walk.back().second)]);
    }
    EXPECT_EQ(walk[0], std::make_pair(0, 1));
    EXPECT_EQ(walk[6], std::make_pair(0, 7));
    EXPECT_EQ(walk[7], std::make_pair(1, 0));
    EXPECT_EQ(walk[16], std::make_pair(2, 0));
    EXPECT_EQ(walk[26], std::make_pair(3, 0));
    EXPECT_EQ(walk[305], std::make_pair(3, 279));
    EXPECT_EQ(walk[306], std::make_pair(3, 0));
    EXPECT_EQ(walk[307], std::make_pair(3, 1));
}

TEST_F(BossTest, StopLetsAChosenAttackStartButDropsItsEnd) {
    makeBoss();
    boss->run();
    boss->stop(); // during the 0.4 s pause
    step(25);
    ASSERT_EQ(started.size(), 1u) << "the pending start is not cancelled";
    KivAbility* running = boss->getCurrentAbility();
    const auto cursor = std::make_pair(boss->getSetIndex(), boss->getAbilityIndex());
    spy.events.clear();
    // What it asks for while it runs still reaches the game; its end does not.
    running->makeBoom(orb::Vec2(3, 4), 0.5f, true);
    running->endAbility();
    ASSERT_EQ(spy.events.size(), 2u);
    EXPECT_EQ(spy.events[0].event, GameEvent::Boom);
    EXPECT_FLOAT_EQ(spy.events[0].payload["x"].float_value(), bossAt.x + 3);
    EXPECT_EQ(spy.events[1].event, GameEvent::Shake);
    EXPECT_EQ(std::make_pair(boss->getSetIndex(), boss->getAbilityIndex()), cursor);
    step(120);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(spy.count(GameEvent::AbilityEnd), 0);
}

// A rocket held on the ship while it blinks in is not asked about; the first frame the ship is
// active, the boss asks, the rocket is put out and the hit is reported once.
TEST_F(BossTest, NoAttackIsAskedAboutHitsWhileTheShipIsNotActive) {
    setup->forcedAbilities = {Id::Rockets};
    makeBoss();
    auto* rockets = dynamic_cast<KivAbilityRockets*>(boss->getAbility(Id::Rockets));
    ASSERT_NE(rockets, nullptr);
    const KivAbilityRockets::Rocket& first = rockets->getRockets()[0];
    boss->run();
    while (first.state != Kiv::RocketVolley::Flying && frame < 120)
        step();
    ASSERT_EQ(first.state, Kiv::RocketVolley::Flying);
    hero->showHero();
    int blinking = 0;
    while (spy.count(GameEvent::HeroHit) == 0 && blinking < 200) {
        EXPECT_EQ(first.state, Kiv::RocketVolley::Flying) << "asked while inactive";
        first.display->setPosition(hero->getPosition() - bossAt);
        step();
        ++blinking;
    }
    // 1.5 s of blinking; the check comes before the frame's actions, so it sees the end later.
    EXPECT_GE(blinking, 90);
    EXPECT_LE(blinking, 92);
    EXPECT_TRUE(hero->isActive());
    EXPECT_EQ(first.state, Kiv::RocketVolley::Done);
    EXPECT_EQ(spy.count(GameEvent::HeroHit), 1);
    EXPECT_EQ(spy.events.back().payload.int_value(), 0);
    step(10);
    EXPECT_EQ(spy.count(GameEvent::HeroHit), 1);
}

TEST_F(BossTest, EndIsRelayedWithItsPayloadAfterTheNextAttackIsChosen) {
    makeBoss();
    boss->run();
    step(25);
    spy.events.clear();
    boss->getCurrentAbility()->endAbility();
    ASSERT_EQ(spy.events.size(), 1u);
    EXPECT_EQ(spy.events[0].event, GameEvent::AbilityEnd);
    EXPECT_EQ(spy.events[0].payload.int_value(), 0);
    EXPECT_EQ(boss->getAbilityIndex(), 2);
}

} // namespace
} // namespace gametest

// KivBoss: the look and its stages, the ten abilities and their lists, the cursor, hit polling
// and the relay of the abilities' events.
//
// The look (skeleton data, animation factory, armature display) sits behind Detail::BossLook so
// that a missing boss skeleton leaves a plain node of the body's size and one log line, and the
// game still runs. Random draws at creation, in order: 30 swaps per list (two draws each),
// list 0 first. A forced list (--ability) is taken after those draws, so the random stream that
// the attacks then see starts where it would in an ordinary game with the same seed.
#include "boss/KivBoss.h"

#include "boss/KivAbility.h"
#include "boss/KivAbilityAim.h"
#include "boss/KivAbilityBoomerang.h"
#include "boss/KivAbilityCat.h"
#include "boss/KivAbilityLasers.h"
#include "boss/KivAbilityPony.h"
#include "boss/KivAbilityPopcorn.h"
#include "boss/KivAbilityPortalRockets.h"
#include "boss/KivAbilityRockets.h"
#include "boss/KivAbilitySpiral.h"
#include "boss/KivAbilitySuperExplosionWithShield.h"
#include "core/GameSetup.h"
#include "core/KivGame.h"
#include "core/KivHero.h"
#include "core/RunHooks.h"
#include "data/Design.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/Sprite.h"
#include "scene/Action.h"
#include "skeleton/SkeletonFactory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
using Kiv::kW;
constexpr std::array<int, KivBoss::kStageCount> kStageScores = {0,   50,   150,  300, 500,
                                                                800, 1200, 1500, 2000};

using Id = Kiv::Abilities::Id;

// Each attack is made through its own `createAbility`: a real attack replaces a placeholder by
// editing only its own file pair.
using Factory = orb::RefPtr<KivAbility> (*)(KivHero*);
template <class T> orb::RefPtr<KivAbility> make(KivHero* hero) { return T::createAbility(hero); }
constexpr auto kFactories = std::to_array<Factory>({
    &make<KivAbilityAim>,
    &make<KivAbilityRockets>,
    &make<KivAbilitySuperExplosionWithShield>,
    &make<KivAbilityCat>,
    &make<KivAbilityPony>,
    &make<KivAbilityBoomerang>,
    &make<KivAbilityPopcorn>,
    &make<KivAbilitySpiral>,
    &make<KivAbilityPortalRockets>,
    &make<KivAbilityLasers>,
});
static_assert(kFactories.size() == Kiv::Abilities::kCount,
              "one factory per attack, in the order of Id");

} // namespace

namespace Kiv::Detail {

// The boss's skeleton: its own factory, the loaded data and the armature display; without the
// art an empty node of the body's size stands in (said once per process).
class BossLook {
public:
    // Builds the display with "bread_back" `breadWidth` wide; never returns null.
    orb::RefPtr<orb::Node> build(float breadWidth) {
        const bool haveArt = Kiv::Skeleton::loadArt(factory_, "boss_new/Boss_new_ske.json",
                                                    "boss_new/Boss_new_tex.json");
        const Kiv::Skeleton::Display built =
            Kiv::Skeleton::buildOrStandIn(factory_, haveArt, "BOSS", kMissing, kStandIn);
        display_ = built.armature;
        const orb::Sprite* bread = breadBack();
        if (!display_ || !bread || bread->getContentSize().width <= 0) {
            // An armature without its body is no boss either.
            if (display_) ORB_LOGW_ONCE("BOSS", "%s unavailable; %s", kMissing, kStandIn);
            display_ = nullptr;
            auto node = orb::Node::create();
            node->setContentSize(orb::Size(breadWidth, breadWidth));
            node->setAnchorPoint(orb::Vec2(0.5f, 0.5f));
            plainSide_ = breadWidth;
            return node;
        }
        display_->setScale(breadWidth / bread->getContentSize().width);
        // The handler is registered for the loop-complete events and does nothing with them.
        display_->setEventDispatchEnabled(true);
        display_->addEventListener("loopComplete", [](orb::skeleton::EventObject*) {});
        return display_;
    }

    // Fades in `name`; `passSec` > 0 makes one pass last that long, `once` plays it one time.
    void fadeIn(const char* name, float passSec, bool once) {
        if (!display_) return;
        orb::skeleton::AnimationState* state = Kiv::Skeleton::fadeIn(*display_, name);
        if (!state) return;
        if (once) state->setPlayTimes(1);
        state->setTimeScale(state->getTotalTime() / passSec);
    }

    // Half the smaller side of "bread_back" in the boss's units.
    float minRadius() const {
        if (!display_) return 0.5f * plainSide_;
        const orb::Sprite* bread = breadBack();
        const orb::Size s = bread ? bread->getContentSize() : orb::Size();
        return 0.5f * std::min(s.width, s.height) * display_->getScale();
    }

private:
    const orb::Sprite* breadBack() const {
        if (!display_) return nullptr;
        const orb::skeleton::Slot* slot = display_->getArmature()->getSlot("bread_back");
        return slot ? slot->getDisplay() : nullptr;
    }

    static constexpr const char* kMissing = "boss skeleton";
    static constexpr const char* kStandIn = "the boss is a plain node";

    orb::skeleton::SkeletonFactory factory_;
    orb::RefPtr<orb::skeleton::ArmatureDisplay> display_;
    float plainSide_ = 0;
};

} // namespace Kiv::Detail

orb::RefPtr<KivBoss> KivBoss::create(KivHero* hero, Kiv::GameSetup& setup) {
    return orb::createWithInit<KivBoss>(hero, setup);
}

KivBoss::KivBoss() : look_(std::make_unique<Kiv::Detail::BossLook>()) {}
KivBoss::~KivBoss() = default;

bool KivBoss::init(KivHero* hero, Kiv::GameSetup& setup) {
    if (!orb::Node::init()) return false;
    hero_ = hero;
    stopped_ = true;
    setIndex_ = abilityIndex_ = 0;
    hooks_ = setup.hooks;
    srand48(setup.seeds.nextGame());
    initGraphics();
    initAbilities(setup.forcedAbilities);
    stageScores_ = kStageScores;
    return true;
}

void KivBoss::initGraphics() {
    auto display = look_->build(kW * 0.1f * 1.35f);
    bossDisplay_ = display.get();
    addChild(bossDisplay_, kZBody);
}

std::vector<std::vector<KivBoss::AbilityId>> KivBoss::unshuffledAbilitySets() {
    using enum Kiv::Abilities::Id;
    std::vector<std::vector<Id>> sets = {
        {Cat, Aim, Aim, PortalRockets, Pony, Cat, Lasers, Boomerang},
        {SuperExplosionWithShield, Aim, Aim, SuperExplosionWithShield, Boomerang, Pony, Popcorn,
         Rockets, Cat},
        {PortalRockets, Pony, Spiral, Spiral, PortalRockets, Cat, Cat, Popcorn,
         SuperExplosionWithShield, SuperExplosionWithShield},
        {},
    };
    const std::vector<Id> block = {
        PortalRockets,
        Pony,
        Spiral,
        Aim,
        Pony,
        PortalRockets,
        Pony,
        Spiral,
        Spiral,
        PortalRockets,
        Cat,
        Cat,
        Popcorn,
        SuperExplosionWithShield,
        SuperExplosionWithShield,
        SuperExplosionWithShield,
        Aim,
        Boomerang,
        Pony,
        Popcorn,
        Rockets,
        Cat,
        Cat,
        Aim,
        Aim,
        PortalRockets,
        Pony,
        Cat,
    };
    for (int r = 0; r < kList3Repeats; ++r)
        sets[3].insert(sets[3].end(), block.begin(), block.end());
    return sets;
}

void KivBoss::initAbilities(const std::vector<Id>& forced) {
    auto node = orb::Node::create();
    abilitiesNode_ = node.get();
    addChild(abilitiesNode_, kZAbilities);

    for (size_t i = 0; i < kFactories.size(); ++i) {
        orb::RefPtr<KivAbility> ability = kFactories[i](hero_);
        if (!ability) {
            // The attacks' inits do not fail today; should one, a placeholder keeps the lists
            // whole (a list entry without an object would end the game's schedule).
            ORB_LOGW_ONCE("BOSS", "ability %s could not be built; it does nothing",
                          Kiv::Abilities::name(static_cast<Id>(i)));
            ability = Kiv::Detail::createAbility<KivAbilityPlaceholder>(hero_);
        }
        abilities_[i] = ability.get();
        abilitiesNode_->addChild(ability.get());
        ability->attach(this);
    }

    abilitySets_ = unshuffledAbilitySets();
    for (std::vector<Id>& list : abilitySets_) {
        const long n = static_cast<long>(list.size());
        for (int k = 0; k < kShuffleSwaps; ++k) {
            const long i = lrand48() % n; // two draws, in this order
            const long j = lrand48() % n;
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
        }
    }

    if (!forced.empty()) {
        // One list in a loop; the cursor starts on its last entry so that the first move
        // lands on the first name given.
        abilitySets_ = {forced};
        abilityIndex_ = static_cast<int>(forced.size()) - 1;
    }
    currentId_ = abilitySets_[static_cast<size_t>(setIndex_)][static_cast<size_t>(abilityIndex_)];
    currentAbility_ = getAbility(currentId_);
}

void KivBoss::run() {
    stopped_ = false;
    stageBoss(stageScores_[0]);
    nextAbility();
}

void KivBoss::stop() { stopped_ = true; }

void KivBoss::nextAbility() {
    if (stopped_) return;
    const int last = static_cast<int>(abilitySets_[static_cast<size_t>(setIndex_)].size()) - 1;
    if (abilityIndex_ < last) {
        ++abilityIndex_;
    } else {
        // Past the end of the last list the walk starts that list again, keeping its mix.
        if (setIndex_ + 1 < static_cast<int>(abilitySets_.size())) ++setIndex_;
        abilityIndex_ = 0;
    }
    currentId_ = abilitySets_[static_cast<size_t>(setIndex_)][static_cast<size_t>(abilityIndex_)];
    currentAbility_ = getAbility(currentId_);
    runAction(orb::sequence({orb::delayTime(kNextAbilityDelaySec),
                             orb::callFunc([this] { startCurrentAbility(); })})
                  .get());
}

void KivBoss::startCurrentAbility() {
    // The ability current when the wait is over, which is the one chosen 0.4 s ago.
    if (hooks_) hooks_->attackStarted(currentId_);
    currentAbility_->run();
}

void KivBoss::stageBoss(int score) {
    const int next = stage_ + 1;
    if (next == kStageCount || score < stageScores_[static_cast<size_t>(next)]) return;
    stage_ = next;
    char name[24]; // "step_" and any int
    std::snprintf(name, sizeof name, "step_%d", stage_ + 1);
    look_->fadeIn(name, kStepSec, true);
    // Reads the stage when the wait is over: two quick stage changes both end on the later loop.
    runAction(orb::sequence({orb::delayTime(kStepSec), orb::callFunc([this] {
                                 char loop[24];
                                 std::snprintf(loop, sizeof loop, "loop_%d", stage_ + 1);
                                 look_->fadeIn(loop, kLoopSec, false);
                             })})
                  .get());
    if (stage_ == 0) return;
    json98::Json boom;
    boom["x"] = static_cast<double>(getPositionX());
    boom["y"] = static_cast<double>(getPositionY());
    boom["size"] = kStageBoomSize;
    boom["soundOn"] = true;
    boom["psDetailOn"] = true;
    boom["psDetailColor.r"] = 255;
    boom["psDetailColor.g"] = 213;
    boom["psDetailColor.b"] = 157;
    notify(GameEvent::Boom, std::move(boom));
}

void KivBoss::update(float) {
    if (!stopped_) checkHits();
}

void KivBoss::checkHits() {
    if (!hero_ || stopped_ || !hero_->isActive()) return;
    if (currentAbility_->isHit()) notify(GameEvent::HeroHit, json98::Json(0));
}

void KivBoss::onNotify(GameEvent event, json98::Json payload) {
    if (event == GameEvent::AbilityEnd) {
        if (stopped_) return;
        nextAbility();
    }
    notify(event, std::move(payload));
}

float KivBoss::getMinRadiusBoss() const { return look_->minRadius(); }

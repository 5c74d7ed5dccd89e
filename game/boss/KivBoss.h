// KivBoss: the node at the centre of the arena. It shows the boss, whose look passes through nine
// stages as the score rises (an explosion marks each new stage after the first), owns the ten
// attacks, runs them one at a time from four lists shuffled once per game, asks the current one
// every frame whether it touches the ship, and relays the attacks' events to the game layer.
//
// It does not count the score (the game layer hands it in) and does not draw attacks (each
// ability does). The abilities are children of its abilities node (z 0, under the body at z 1),
// which owns them; the lists hold plain pointers into them. Its per-frame update is called by
// the game layer after the ship's; delayed steps run as actions on this node, in game time.
// It seeds lrand48 when created. Main thread only.
#pragma once

#include "boss/AbilityNames.h"
#include "core/KivObserver.h"
#include "core/KivSubject.h"

#include "scene/Node.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KivAbility;
class KivHero;

namespace Kiv {
struct GameSetup;
class RunHooks;
} // namespace Kiv
namespace Kiv::Detail {
class BossLook;
} // namespace Kiv::Detail

class KivBoss : public orb::Node, public KivSubject, public KivObserver {
public:
    using AbilityId = Kiv::Abilities::Id;

    static constexpr int kStageCount = 9;
    static constexpr int kListCount = 4;
    static constexpr int kShuffleSwaps = 30; // per list
    static constexpr int kList3Repeats = 10; // list 3 is one block of 28, ten times
    static constexpr float kNextAbilityDelaySec = 0.4f;
    static constexpr float kStepSec = 2.0f; // a stage's "step" animation, then its loop
    static constexpr float kLoopSec = 1.0f; // one cycle of a stage's "loop"
    // A double: the payload carries exactly 1.3, not the float nearest it.
    static constexpr double kStageBoomSize = 1.3;
    static constexpr float kBreadBackWidthW = 0.135f; // the body part "bread_back" is this wide
    static constexpr int kZAbilities = 0;
    static constexpr int kZBody = 1;

    // Makes a boss for `hero` (not owned) in a game set up by `setup`; null when init fails.
    static orb::RefPtr<KivBoss> create(KivHero* hero, Kiv::GameSetup& setup);
    KivBoss();
    ~KivBoss() override;
    // Seeds lrand48 (the setup's next game seed), builds the look and the ten abilities and
    // shuffles the lists (or takes the setup's forced list); stopped until `run()`.
    virtual bool init(KivHero* hero, Kiv::GameSetup& setup);

    // Starts: enters stage 0 and schedules the first ability.
    void run();
    // No more hit checks and no next ability, for good (a scheduled start still happens).
    void stop();
    // Advances at most one stage when `score` reached the next stage's threshold.
    void stageBoss(int score);
    // Moves the cursor to the next list entry and runs that ability 0.4 s later.
    void nextAbility();
    // Runs the hit check unless stopped.
    void update(float dt) override;
    // Asks the current ability whether it touches the active ship; emits HeroHit (0) if so.
    void checkHits();
    // AbilityEnd: dropped when stopped, else next ability first, then relayed. Others relayed.
    void onNotify(GameEvent event, json98::Json payload) override;
    // Radius of the boss body (half the smaller side of "bread_back", scaled), for the shots.
    float getMinRadiusBoss() const;
    // Replaces the ship; nothing in the game calls it.
    void setHero(KivHero* hero) { hero_ = hero; }
    // Listener for the body's loop-complete events; it does nothing.
    void frameEventHandler() {}

    // Score at which each stage begins.
    const std::array<int, kStageCount>& getStageScores() const { return stageScores_; }
    // Current stage, -1 before the first `stageBoss`.
    int getStage() const { return stage_; }
    bool isStopped() const { return stopped_; }
    // The lists as the boss walks them (after the shuffle, or the forced loop).
    const std::vector<std::vector<AbilityId>>& getAbilitySets() const { return abilitySets_; }
    int getSetIndex() const { return setIndex_; }
    int getAbilityIndex() const { return abilityIndex_; }
    AbilityId getCurrentAbilityId() const { return currentId_; }
    KivAbility* getCurrentAbility() const { return currentAbility_; }
    // The ability object of an attack (never null after init).
    KivAbility* getAbility(AbilityId id) const { return abilities_[static_cast<size_t>(id)]; }
    // The four lists as they stand before the shuffle.
    static std::vector<std::vector<AbilityId>> unshuffledAbilitySets();
    // The body's display node (the armature, or a plain node when the art is missing).
    orb::Node* getBossDisplay() const { return bossDisplay_; }

private:
    void initGraphics();
    // The ten abilities, the shuffle of the lists, then `forced` in their place if any.
    void initAbilities(const std::vector<AbilityId>& forced);
    void startCurrentAbility();

    std::array<int, kStageCount> stageScores_{};
    int stage_ = -1;
    bool stopped_ = true;
    KivHero* hero_ = nullptr; // not owned
    std::vector<std::vector<AbilityId>> abilitySets_;
    std::array<KivAbility*, Kiv::Abilities::kCount> abilities_{}; // children of abilitiesNode_
    KivAbility* currentAbility_ = nullptr;
    AbilityId currentId_ = AbilityId::Aim;
    int setIndex_ = 0;
    int abilityIndex_ = 0;
    orb::Node* abilitiesNode_ = nullptr; // child, z 0
    // Skeleton data, factory and armature display live behind this seam (see KivBoss.cpp).
    std::unique_ptr<Kiv::Detail::BossLook> look_;
    orb::Node* bossDisplay_ = nullptr; // child, z 1
    Kiv::RunHooks* hooks_ = nullptr;   // told of each attack started (the setup's, not owned)
};

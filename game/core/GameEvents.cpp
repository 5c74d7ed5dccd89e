// GameEvent names, in enumerator order; reports print them, so they match the code names.
// Pure table lookup, any thread.
#include "core/GameEvents.h"

namespace {

constexpr const char* kNames[kGameEventCount] = {
    "HeroHit",
    "GameEnd",
    "GameReplay",
    "LevelUp",
    "HeroRevive",
    "HeroKilled",
    "ScoreChanged",
    "AbilityEnd",
    "Boom",
    "Shake",
    "StarCollected",
    "SlowMotionCollected",
    "SlowMotionStarted",
    "HeroMoving",
    "HeroStopped",
};

static_assert(static_cast<int>(GameEvent::HeroStopped) == kGameEventCount - 1,
              "the name table must cover every event");

} // namespace

const char* gameEventName(GameEvent event) {
    const int i = static_cast<int>(event);
    return i >= 0 && i < kGameEventCount ? kNames[i] : "Unknown";
}

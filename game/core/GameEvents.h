// GameEvent: the catalogue of everything gameplay objects tell each other over the event bus,
// plus the enumerator names that reports and logs print ("HeroMoving").
//
// The numbering is fixed (reports and recorded games store it). This file only names events;
// who sends and who reacts lives with each sender and receiver. No state, any thread.
#pragma once

namespace json98 {
class Json;
}

enum class GameEvent {
    HeroHit = 0,
    GameEnd = 1,
    GameReplay = 2,
    LevelUp = 3,
    HeroRevive = 4,
    HeroKilled = 5,
    ScoreChanged = 6,
    AbilityEnd = 7,
    Boom = 8,
    Shake = 9,
    StarCollected = 10,
    SlowMotionCollected = 11,
    SlowMotionStarted = 12,
    HeroMoving = 13,
    HeroStopped = 14,
};

// Number of enumerators (they run 0 .. kGameEventCount - 1 without gaps).
inline constexpr int kGameEventCount = 15;

// The enumerator's name, e.g. "HeroMoving"; "Unknown" for a value outside the catalogue.
const char* gameEventName(GameEvent event);

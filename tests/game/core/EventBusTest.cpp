// Tests of the event bus: list order, one payload copy per receiver, synchronous reentrant
// delivery through a relaying hub (the hit road: boss -> game -> HUD -> game), observers added
// mid-notification, and the enumerator names reports print.
#include "core/GameEvents.h"
#include "core/KivObserver.h"
#include "core/KivSubject.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using json98::Json;

namespace {

using Log = std::vector<std::string>;

// Logs "<name>:<event>" and then runs an optional reaction.
class Recorder : public KivObserver {
public:
    Recorder(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void onNotify(GameEvent event, Json payload) override {
        log_.push_back(name_ + ":" + gameEventName(event));
        received.push_back(payload);
        if (react) react(event, payload);
    }
    std::function<void(GameEvent, Json&)> react;
    std::vector<Json> received;

private:
    std::string name_;
    Log& log_;
};

// A receiver that also sends: reacts first, then (when `relay`) passes every event on.
class Hub : public KivObserver, public KivSubject {
public:
    Hub(std::string name, Log& log, bool relay)
        : name_(std::move(name)), log_(log), relay_(relay) {}
    void onNotify(GameEvent event, Json payload) override {
        log_.push_back(name_ + ":" + gameEventName(event));
        if (react) react(event);
        if (relay_) notify(event, payload);
    }
    std::function<void(GameEvent)> react;

private:
    std::string name_;
    Log& log_;
    bool relay_;
};

TEST(EventBus, NoObserversIsANoOp) {
    KivSubject subject;
    subject.notify(GameEvent::HeroHit, Json());
    EXPECT_TRUE(subject.observers.empty());
}

TEST(EventBus, ObserversRunInListOrderAndNullIsNotAttached) {
    Log log;
    Recorder a("a", log), b("b", log), c("c", log);
    KivSubject subject;
    subject.attach(&b);
    subject.attach(nullptr);
    subject.attach(&a);
    subject.observers.push_back(&c); // wiring code may append directly
    subject.notify(GameEvent::LevelUp, Json(0));
    EXPECT_EQ(log, (Log{"b:LevelUp", "a:LevelUp", "c:LevelUp"}));
}

TEST(EventBus, EachReceiverGetsItsOwnCopy) {
    Log log;
    Recorder first("first", log), second("second", log);
    first.react = [](GameEvent, Json& p) {
        p["x"] = Json(99.0);
        p["added"] = Json(true); // writable lookup inserts
    };
    KivSubject subject;
    subject.attach(&first);
    subject.attach(&second);
    Json payload;
    payload["x"] = Json(1.0);
    payload["y"] = Json(2.0);
    subject.notify(GameEvent::Boom, payload);

    ASSERT_EQ(second.received.size(), 1u);
    const Json& seen = second.received[0];
    EXPECT_DOUBLE_EQ(seen["x"].double_value(), 1.0);
    EXPECT_EQ(&seen["added"], &Json::nul_json);
    EXPECT_EQ(seen.object_items().size(), 2u);
    // The sender's value is untouched too.
    const Json& sent = payload;
    EXPECT_DOUBLE_EQ(sent["x"].double_value(), 1.0);
}

TEST(EventBus, HitRoadRunsReentrantlyInOrder) {
    struct Case {
        int stars;
        const char* answer; // what the HUD emits on the kill
        bool aliveAfter;
    };
    const Case cases[] = {{1, "HeroRevive", true}, {0, "GameEnd", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // boss -> game; game -> [background, scene, hud]; hud -> [scene, game].
        Log log;
        KivSubject boss;
        Hub game("game", log, true);
        Recorder background("bg", log), scene("scene", log);
        Hub hud("hud", log, false);
        boss.attach(&game);
        game.attach(&background);
        game.attach(&scene);
        game.attach(&hud);
        hud.attach(&scene);
        hud.attach(&game);

        bool alive = true;
        game.react = [&](GameEvent e) {
            if (e == GameEvent::HeroHit) {
                alive = false;
                game.notify(GameEvent::HeroKilled, Json(0));
            } else if (e == GameEvent::HeroRevive) {
                alive = true;
            }
        };
        int stars = c.stars;
        hud.react = [&](GameEvent e) {
            if (e != GameEvent::HeroKilled) return;
            hud.notify(stars > 0 ? GameEvent::HeroRevive : GameEvent::GameEnd, Json(0));
            if (stars > 0) --stars;
        };

        boss.notify(GameEvent::HeroHit, Json(0));

        const std::string a = c.answer;
        EXPECT_EQ(alive, c.aliveAfter);
        EXPECT_EQ(log, (Log{
                           "game:HeroHit",
                           // the kill, emitted by the game while it handles the hit
                           "bg:HeroKilled",
                           "scene:HeroKilled",
                           "hud:HeroKilled",
                           // the HUD's answer, emitted inside the kill notification: straight
                           // to the scene, then to the game, which relays it at once
                           "scene:" + a,
                           "game:" + a,
                           "bg:" + a,
                           "scene:" + a,
                           "hud:" + a,
                           // only now does the game relay the hit it received
                           "bg:HeroHit",
                           "scene:HeroHit",
                           "hud:HeroHit",
                       }));
    }
}

TEST(EventBus, ObserverAddedDuringNotifyWaitsForTheNextOne) {
    Log log;
    KivSubject subject;
    Recorder late("late", log);
    Recorder early("early", log);
    early.react = [&](GameEvent, Json&) {
        if (subject.observers.size() == 1) subject.attach(&late);
    };
    subject.attach(&early);
    subject.notify(GameEvent::Shake, Json(0));
    EXPECT_EQ(log, (Log{"early:Shake"}));
    subject.notify(GameEvent::Shake, Json(0));
    EXPECT_EQ(log, (Log{"early:Shake", "early:Shake", "late:Shake"}));
}

TEST(EventBus, EventNamesAndNumbers) {
    const std::pair<GameEvent, const char*> rows[] = {
        {GameEvent::HeroHit, "HeroHit"},
        {GameEvent::GameEnd, "GameEnd"},
        {GameEvent::GameReplay, "GameReplay"},
        {GameEvent::LevelUp, "LevelUp"},
        {GameEvent::HeroRevive, "HeroRevive"},
        {GameEvent::HeroKilled, "HeroKilled"},
        {GameEvent::ScoreChanged, "ScoreChanged"},
        {GameEvent::AbilityEnd, "AbilityEnd"},
        {GameEvent::Boom, "Boom"},
        {GameEvent::Shake, "Shake"},
        {GameEvent::StarCollected, "StarCollected"},
        {GameEvent::SlowMotionCollected, "SlowMotionCollected"},
        {GameEvent::SlowMotionStarted, "SlowMotionStarted"},
        {GameEvent::HeroMoving, "HeroMoving"},
        {GameEvent::HeroStopped, "HeroStopped"},
    };
    ASSERT_EQ(std::size(rows), static_cast<std::size_t>(kGameEventCount));
    for (int i = 0; i < kGameEventCount; ++i) {
        EXPECT_EQ(static_cast<int>(rows[i].first), i);
        EXPECT_STREQ(gameEventName(rows[i].first), rows[i].second);
    }
    EXPECT_STREQ(gameEventName(static_cast<GameEvent>(99)), "Unknown");
}

} // namespace

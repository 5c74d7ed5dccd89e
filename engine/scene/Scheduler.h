// Scheduler: per-frame updates (in priority order), named timers, then actions, each frame.
//
// `update(dt)` multiplies dt by the time scale first, so everything on a scheduler runs in its
// scaled time. Several schedulers can exist: a private one is advanced from a hook on another
// (`attachTo`), stacking both scales. Targets are plain Node pointers; a node unregisters
// itself on cleanup and destruction, and removal while iterating is safe (entries are marked
// dead and swept after the pass). Actions started during a frame first advance next frame.
#pragma once

#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orb {

class Node;
class Action;

class Scheduler : public Ref {
public:
    static RefPtr<Scheduler> create();
    Scheduler();
    ~Scheduler() override;

    // Multiplies the dt of every later `update` (1: real time; 0.65: slow motion).
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    // One frame: dt *= timeScale; updates, timers, actions.
    void update(float dt);

    // Per-frame update of `target` (calls target->update(dt)); lower priority first, ties in
    // registration order. Re-registering changes the priority.
    void scheduleUpdate(Node* target, int priority);
    void unscheduleUpdate(Node* target);

    // A per-frame callback not tied to a node's update (e.g. driving another scheduler).
    // `key` identifies it for `unscheduleHook`.
    void scheduleHook(std::function<void(float)> fn, int priority, const std::string& key);
    void unscheduleHook(const std::string& key);

    // Named timers on a target (see Node::schedule).
    void schedule(std::function<void(float)> fn, Node* target, float interval, unsigned repeat,
                  float delay, const std::string& key);
    void unschedule(const std::string& key, Node* target);
    bool isScheduled(const std::string& key, const Node* target) const;
    void unscheduleAllForTarget(Node* target);

    // Pausing a target freezes its update, timers and actions.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    // Actions (the scheduler's action manager).
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActions(const Node* target) const;
    size_t getNumberOfRunningActionsByTag(const Node* target, int tag) const;
    // Every action of every target (for diagnostics and benchmarks).
    size_t getTotalActions() const;

    // Removes everything registered for `target` (called by Node on cleanup/destruction).
    void forgetTarget(Node* target);

    // Makes this scheduler advance from a hook on `parent` every frame (its own scale on top).
    void attachTo(Scheduler* parent, int priority = 0);
    void detach();

private:
    struct UpdateEntry {
        Node* target;
        int priority;
        uint64_t order;
        bool dead;
    };
    struct HookEntry {
        std::function<void(float)> fn;
        int priority;
        uint64_t order;
        std::string key;
        bool dead;
    };
    struct Timer {
        std::function<void(float)> fn;
        Node* target;
        std::string key;
        float interval;
        unsigned repeat; // extra runs after the first; kRepeatForever: endless
        float delay;
        double elapsed;
        unsigned runs;
        bool useDelay;
        bool dead;
    };
    struct ActionEntry {
        Action* action; // retained
        Node* target;
        uint64_t frameAdded;
        bool dead;
    };
    void sweep();
    bool paused(const Node* t) const;

    float timeScale_ = 1.0f;
    uint64_t frame_ = 0;
    uint64_t orderCounter_ = 0;
    bool inUpdate_ = false;
    bool sortNeeded_ = false;
    std::vector<UpdateEntry> updates_;
    std::vector<HookEntry> hooks_;
    std::vector<Timer> timers_;
    std::vector<ActionEntry> actions_;
    Scheduler* parent_ = nullptr;
    std::string hookKey_;
};

} // namespace orb

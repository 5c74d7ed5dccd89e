// Scheduler: per-frame updates (in priority order), named timers, then actions, each frame.
//
// `update(dt)` multiplies dt by the time scale first, so everything on a scheduler runs in its
// scaled time. Several schedulers can exist: a private one is advanced from a hook on another
// (`attachTo`), stacking both scales. Targets are plain Node pointers; a node unregisters
// itself on cleanup and destruction, and removal while iterating is safe (entries are marked
// dead and swept between passes). Actions started during a frame first advance next frame.
// Adding or removing an update, timer or action costs the same whatever the population: each
// node and action knows where its entries sit, so nothing scans the whole lists.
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
    static constexpr uint32_t kNoEntry = 0xffffffffu;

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
        uint32_t next; // the target's next timer (kNoEntry: last)
    };
    struct ActionEntry {
        Action* action; // retained
        Node* target;
        uint64_t frameAdded;
        uint32_t next; // the target's next action (kNoEntry: last)
        bool dead;
    };

    // The target's bookkeeping, taken over by this scheduler (entries elsewhere are dropped).
    void claim(Node* target);
    // True when the target's bookkeeping describes entries on this scheduler.
    bool owns(const Node* target) const;
    void releaseIfIdle(Node* target);
    void appendUpdate(Node* target, int priority, uint64_t order);
    void killUpdate(Node* target);
    void killTimer(uint32_t index);
    // Marks the entry dead, then (optionally) stops the action and releases it.
    void killAction(uint32_t index, bool stop);
    // The target's first live action with `tag`, in the order they were started.
    uint32_t firstActionByTag(const Node* target, int tag) const;
    void sortUpdates();
    void sweep();
    // Sweeps once dead entries outnumber live ones, so that code that never steps stays small.
    void sweepIfMostlyDead();
    bool paused(const Node* t) const;

    float timeScale_ = 1.0f;
    uint64_t frame_ = 0;
    uint64_t orderCounter_ = 0;
    bool inUpdate_ = false;
    bool hooksUnsorted_ = false;
    int busy_ = 0; // passes and removals under way: indices must not move
    std::vector<UpdateEntry> updates_;
    size_t sortedUpdates_ = 0; // updates_[0, sortedUpdates_) is in (priority, order) order
    std::vector<UpdateEntry> updateScratch_;
    std::vector<HookEntry> hooks_;
    std::vector<Timer> timers_;
    std::vector<ActionEntry> actions_;
    std::vector<std::function<void(float)>> graveyard_; // callbacks of swept entries
    size_t deadUpdates_ = 0, deadHooks_ = 0, deadTimers_ = 0, deadActions_ = 0;
    size_t liveActions_ = 0;
    Scheduler* parent_ = nullptr;
    std::string hookKey_;
};

} // namespace orb

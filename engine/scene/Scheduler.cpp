// Scheduler: updates, hooks, timers and actions. Callbacks may add or remove anything
// (including their own entry): removal only marks an entry dead, and dead entries are swept
// out before and after each frame's passes, never while one runs.
//
// Each node carries its bookkeeping (`Node::SchedulerLinks`): the index of its update entry
// and the heads of its timer and action lists, threaded through the entries by index. Each
// running action knows its own entry. So adding, finding and removing what belongs to one node
// touches only that node's entries; only the sweep, once a frame, walks everything, and fixes
// the indices as it compacts. New updates arrive in order when their priority allows (the
// common case) and are otherwise merged in once, at the start of the next frame.
// Pause state lives on the node (`schedPaused_`) so the per-frame check is one load. Actions
// added during a frame carry that frame's number and first advance on the next frame.
#include "scene/Scheduler.h"

#include "base/ProgrammingError.h"
#include "scene/Action.h"
#include "scene/Node.h"

#include <algorithm>

namespace orb {

namespace {
template <typename E> bool before(const E& a, const E& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
}
// Dead entries tolerated outside a frame before a sweep, as long as they are not the majority.
constexpr size_t kDeadSlack = 64;
} // namespace

RefPtr<Scheduler> Scheduler::create() { return makeRef<Scheduler>(); }

Scheduler::Scheduler() {
    // Room for a busy game's running actions from the first frame on: growing the list in the
    // middle of play would allocate in a frame that otherwise allocates nothing.
    actions_.reserve(512);
    updates_.reserve(64);
}

Scheduler::~Scheduler() {
    detach();
    // Unhook every target first: releasing an action may destroy nodes, which must find
    // nothing of theirs here any more.
    std::vector<Action*> running;
    for (auto& e : actions_) {
        if (e.dead) continue;
        e.dead = true;
        e.action->scheduler_ = nullptr;
        running.push_back(e.action);
        if (owns(e.target)) e.target->sched_ = {};
    }
    for (auto& t : timers_)
        if (!t.dead && owns(t.target)) t.target->sched_ = {};
    for (auto& u : updates_)
        if (!u.dead && owns(u.target)) u.target->sched_ = {};
    for (Action* a : running)
        a->release();
}

bool Scheduler::paused(const Node* t) const { return t && t->schedPaused_; }

bool Scheduler::owns(const Node* target) const {
    static_assert(kNoEntry == Node::SchedulerLinks::kNone, "one marker for no entry");
    return target && target->sched_.owner == this;
}

void Scheduler::claim(Node* target) {
    Scheduler* owner = target->sched_.owner;
    if (owner == this) return;
    // A node's entries live on one scheduler at a time.
    if (owner) owner->forgetTarget(target);
    target->sched_ = {};
    target->sched_.owner = this;
}

void Scheduler::releaseIfIdle(Node* target) {
    Node::SchedulerLinks& l = target->sched_;
    if (l.update == kNoEntry && l.timerCount == 0 && l.actionCount == 0) l = {};
}

void Scheduler::update(float rawDt) {
    const float dt = rawDt * timeScale_;
    ++frame_;
    inUpdate_ = true;
    if (busy_ == 0) {
        sweep();
        sortUpdates();
    }
    ++busy_;

    // Per-frame updates and hooks, merged by priority (hooks first on ties). Entries added
    // during the pass wait for the next frame.
    const size_t nu = updates_.size(), nh = hooks_.size();
    size_t iu = 0, ih = 0;
    while (iu < nu || ih < nh) {
        bool takeHook = ih < nh && (iu >= nu || hooks_[ih].priority <= updates_[iu].priority);
        if (takeHook) {
            if (!hooks_[ih].dead) {
                // Moved out and back (no copy, no allocation): the hook may add hooks,
                // which can move the vector, or unschedule itself.
                auto fn = std::move(hooks_[ih].fn);
                fn(dt);
                if (!hooks_[ih].fn) hooks_[ih].fn = std::move(fn);
            }
            ++ih;
        } else {
            UpdateEntry& e = updates_[iu];
            if (!e.dead && !paused(e.target)) e.target->update(dt);
            ++iu;
        }
    }

    // Timers.
    const size_t nt = timers_.size();
    for (size_t i = 0; i < nt; ++i) {
        if (timers_[i].dead || paused(timers_[i].target)) continue;
        timers_[i].elapsed += dt;
        for (;;) {
            Timer& t = timers_[i];
            if (t.dead) break;
            const double due = t.useDelay ? t.delay : t.interval;
            if (t.elapsed + 1e-7 < due) break;
            // Per-frame timers (interval 0) fire once a frame with the frame's dt.
            const float arg = t.interval <= 0 && !t.useDelay ? static_cast<float>(t.elapsed)
                                                             : static_cast<float>(due);
            t.elapsed = due > 0 ? t.elapsed - due : 0;
            t.useDelay = false;
            ++t.runs;
            const bool last = t.repeat != kRepeatForever && t.runs > t.repeat;
            if (last) killTimer(static_cast<uint32_t>(i));
            auto fn = std::move(timers_[i].fn); // moved, not copied: no allocation per call
            fn(arg);
            if (!timers_[i].fn) timers_[i].fn = std::move(fn);
            if (last || timers_[i].interval <= 0) break;
        }
    }

    // Actions.
    const size_t na = actions_.size();
    for (size_t i = 0; i < na; ++i) {
        ActionEntry& e = actions_[i];
        if (e.dead || e.frameAdded == frame_ || paused(e.target)) continue;
        Action* a = e.action;
        RefPtr<Action> hold(a); // the action may stop itself through its target
        a->step(dt);
        if (!actions_[i].dead && a->isDone()) killAction(static_cast<uint32_t>(i), true);
    }

    inUpdate_ = false;
    if (--busy_ == 0) sweep();
}

// --- upkeep ------------------------------------------------------------------------------

void Scheduler::sortUpdates() {
    if (hooksUnsorted_) {
        std::sort(hooks_.begin(), hooks_.end(), before<HookEntry>);
        hooksUnsorted_ = false;
    }
    const size_t n = updates_.size();
    if (sortedUpdates_ >= n) return;
    // The tail arrived out of order: sort it, then merge it into the sorted head from the
    // back, which needs room for the tail alone. (priority, order) is a total order.
    const auto mid = updates_.begin() + static_cast<std::ptrdiff_t>(sortedUpdates_);
    std::sort(mid, updates_.end(), before<UpdateEntry>);
    if (sortedUpdates_ > 0 && before(*mid, *(mid - 1))) {
        updateScratch_.assign(mid, updates_.end());
        size_t head = sortedUpdates_, tail = updateScratch_.size(), out = n;
        while (tail > 0) {
            if (head > 0 && before(updateScratch_[tail - 1], updates_[head - 1])) {
                updates_[--out] = updates_[--head];
            } else {
                updates_[--out] = updateScratch_[--tail];
            }
        }
        updateScratch_.clear();
    }
    sortedUpdates_ = n;
    for (size_t i = 0; i < n; ++i)
        if (!updates_[i].dead) updates_[i].target->sched_.update = static_cast<uint32_t>(i);
}

void Scheduler::sweep() {
    if (busy_ > 0) return;
    ++busy_;
    // Callbacks of dead timers and hooks are destroyed only once every index is right again:
    // what they capture may be the last hold on a node, whose destruction calls back in here.
    for (auto& t : timers_)
        if (t.dead && t.fn) graveyard_.push_back(std::move(t.fn));
    for (auto& h : hooks_)
        if (h.dead && h.fn) graveyard_.push_back(std::move(h.fn));
    if (deadUpdates_ > 0) {
        size_t kept = 0, keptSorted = 0;
        for (size_t i = 0; i < updates_.size(); ++i) {
            if (updates_[i].dead) continue;
            if (i < sortedUpdates_) ++keptSorted;
            updates_[kept] = updates_[i];
            updates_[kept].target->sched_.update = static_cast<uint32_t>(kept);
            ++kept;
        }
        updates_.resize(kept);
        sortedUpdates_ = keptSorted;
        deadUpdates_ = 0;
    }
    if (deadHooks_ > 0) {
        std::erase_if(hooks_, [](const HookEntry& h) { return h.dead; });
        deadHooks_ = 0;
    }
    if (deadTimers_ > 0) {
        std::erase_if(timers_, [](const Timer& t) { return t.dead; });
        // Rebuilt back to front, so each node's list runs in scheduling order again.
        for (auto& t : timers_)
            t.target->sched_.timers = kNoEntry;
        for (size_t i = timers_.size(); i-- > 0;) {
            Timer& t = timers_[i];
            t.next = t.target->sched_.timers;
            t.target->sched_.timers = static_cast<uint32_t>(i);
        }
        deadTimers_ = 0;
    }
    if (deadActions_ > 0) {
        std::erase_if(actions_, [](const ActionEntry& e) { return e.dead; });
        for (auto& e : actions_)
            e.target->sched_.actions = kNoEntry;
        for (size_t i = actions_.size(); i-- > 0;) {
            ActionEntry& e = actions_[i];
            e.next = e.target->sched_.actions;
            e.target->sched_.actions = static_cast<uint32_t>(i);
            e.action->schedulerEntry_ = static_cast<uint32_t>(i);
        }
        deadActions_ = 0;
    }
    graveyard_.clear();
    --busy_;
}

void Scheduler::sweepIfMostlyDead() {
    if (busy_ > 0) return;
    auto crowded = [](size_t dead, size_t total) { return dead > kDeadSlack && dead * 2 > total; };
    if (crowded(deadUpdates_, updates_.size()) || crowded(deadTimers_, timers_.size()) ||
        crowded(deadActions_, actions_.size()) || crowded(deadHooks_, hooks_.size()))
        sweep();
}

// --- updates and hooks -------------------------------------------------------------------

void Scheduler::appendUpdate(Node* target, int priority, uint64_t order) {
    const bool inOrder =
        sortedUpdates_ == updates_.size() &&
        (updates_.empty() || !before(UpdateEntry{target, priority, order, false}, updates_.back()));
    updates_.push_back({target, priority, order, false});
    target->sched_.update = static_cast<uint32_t>(updates_.size() - 1);
    if (inOrder) sortedUpdates_ = updates_.size();
}

void Scheduler::killUpdate(Node* target) {
    const uint32_t i = target->sched_.update;
    if (i == kNoEntry) return;
    updates_[i].dead = true;
    ++deadUpdates_;
    target->sched_.update = kNoEntry;
}

void Scheduler::scheduleUpdate(Node* target, int priority) {
    claim(target);
    const uint32_t i = target->sched_.update;
    if (i != kNoEntry) {
        UpdateEntry& e = updates_[i];
        if (e.priority != priority) {
            // Keeps its place among equal priorities; re-sorted from here on next frame.
            e.priority = priority;
            sortedUpdates_ = std::min<size_t>(sortedUpdates_, i);
        }
        return;
    }
    appendUpdate(target, priority, ++orderCounter_);
}

void Scheduler::unscheduleUpdate(Node* target) {
    if (!owns(target)) return;
    killUpdate(target);
    releaseIfIdle(target);
    sweepIfMostlyDead();
}

void Scheduler::scheduleHook(std::function<void(float)> fn, int priority, const std::string& key) {
    unscheduleHook(key);
    hooks_.push_back({std::move(fn), priority, ++orderCounter_, key, false});
    hooksUnsorted_ = true;
}

void Scheduler::unscheduleHook(const std::string& key) {
    // Hooks are a handful (attached schedulers); a scan is the simple thing.
    for (auto& h : hooks_) {
        if (!h.dead && h.key == key) {
            h.dead = true;
            ++deadHooks_;
        }
    }
    sweepIfMostlyDead();
}

// --- timers ------------------------------------------------------------------------------

void Scheduler::killTimer(uint32_t index) {
    Timer& t = timers_[index];
    if (t.dead) return;
    t.dead = true;
    ++deadTimers_;
    Node::SchedulerLinks& l = t.target->sched_;
    if (--l.timerCount == 0) l.timers = kNoEntry;
    releaseIfIdle(t.target);
}

void Scheduler::schedule(std::function<void(float)> fn, Node* target, float interval,
                         unsigned repeat, float delay, const std::string& key) {
    claim(target);
    for (uint32_t i = target->sched_.timers; i != kNoEntry; i = timers_[i].next) {
        Timer& t = timers_[i];
        if (!t.dead && t.key == key) {
            t.interval = interval;
            return;
        }
    }
    timers_.push_back({std::move(fn), target, key, interval, repeat, delay, 0.0, 0, delay > 0,
                       false, target->sched_.timers});
    target->sched_.timers = static_cast<uint32_t>(timers_.size() - 1);
    ++target->sched_.timerCount;
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    if (!owns(target)) return;
    for (uint32_t i = target->sched_.timers; i != kNoEntry;) {
        const uint32_t next = timers_[i].next;
        if (!timers_[i].dead && timers_[i].key == key) {
            killTimer(i);
            break;
        }
        i = next;
    }
    sweepIfMostlyDead();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    if (!owns(target)) return false;
    for (uint32_t i = target->sched_.timers; i != kNoEntry; i = timers_[i].next)
        if (!timers_[i].dead && timers_[i].key == key) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    if (!owns(target)) return;
    for (uint32_t i = target->sched_.timers; i != kNoEntry;) {
        const uint32_t next = timers_[i].next;
        killTimer(i);
        i = next;
    }
    if (owns(target)) {
        killUpdate(target);
        releaseIfIdle(target);
    }
    sweepIfMostlyDead();
}

void Scheduler::pauseTarget(Node* target) {
    if (target) target->schedPaused_ = true;
}
void Scheduler::resumeTarget(Node* target) {
    if (target) target->schedPaused_ = false;
}
bool Scheduler::isTargetPaused(const Node* target) const { return paused(target); }

// --- actions -----------------------------------------------------------------------------

void Scheduler::killAction(uint32_t index, bool stop) {
    ActionEntry& e = actions_[index];
    if (e.dead) return;
    e.dead = true;
    ++deadActions_;
    --liveActions_;
    Action* a = e.action;
    Node* target = e.target;
    Node::SchedulerLinks& l = target->sched_;
    if (--l.actionCount == 0) l.actions = kNoEntry;
    releaseIfIdle(target);
    a->scheduler_ = nullptr;
    // Both may run arbitrary code (a finished sequence's captured nodes going away): the
    // entry is settled first and not touched afterwards.
    ++busy_;
    if (stop) a->stop();
    a->release();
    --busy_;
}

void Scheduler::addAction(Action* action, Node* target, bool pausedTarget) {
    ORB_ASSERT(action && target, "an action runs on a target");
    // Retained before any old run lets go of it, so a re-run of an action that only the
    // scheduler holds does not free it.
    action->retain();
    // Re-running an action that is still running restarts it in place.
    if (Scheduler* running = action->scheduler_) {
        running->killAction(action->schedulerEntry_, false);
        running->sweepIfMostlyDead();
    }
    action->startWithTarget(target);
    claim(target);
    // Started during frame N (its input, updates, timers or actions) means first advancing in
    // frame N+1. Outside an update pass the frame being prepared is the next one.
    actions_.push_back(
        {action, target, inUpdate_ ? frame_ : frame_ + 1, target->sched_.actions, false});
    const auto index = static_cast<uint32_t>(actions_.size() - 1);
    target->sched_.actions = index;
    ++target->sched_.actionCount;
    action->scheduler_ = this;
    action->schedulerEntry_ = index;
    ++liveActions_;
    if (pausedTarget) pauseTarget(target);
}

void Scheduler::removeAction(Action* action) {
    if (!action || action->scheduler_ != this) return;
    killAction(action->schedulerEntry_, true);
    sweepIfMostlyDead();
}

void Scheduler::removeAllActionsFromTarget(Node* target) {
    if (!owns(target)) return;
    ++busy_;
    for (uint32_t i = target->sched_.actions; i != kNoEntry;) {
        const uint32_t next = actions_[i].next;
        killAction(i, true);
        i = next;
    }
    --busy_;
    sweepIfMostlyDead();
}

uint32_t Scheduler::firstActionByTag(const Node* target, int tag) const {
    // A node's list runs newest first between sweeps; the lowest index is the oldest.
    uint32_t first = kNoEntry;
    if (!owns(target)) return first;
    for (uint32_t i = target->sched_.actions; i != kNoEntry; i = actions_[i].next) {
        const ActionEntry& e = actions_[i];
        if (!e.dead && e.action->getTag() == tag && (first == kNoEntry || i < first)) first = i;
    }
    return first;
}

void Scheduler::removeActionByTag(int tag, Node* target) {
    const uint32_t i = firstActionByTag(target, tag);
    if (i != kNoEntry) killAction(i, true);
    sweepIfMostlyDead();
}

void Scheduler::removeAllActionsByTag(int tag, Node* target) {
    if (!owns(target)) return;
    ++busy_;
    for (uint32_t i = target->sched_.actions; i != kNoEntry;) {
        const uint32_t next = actions_[i].next;
        if (!actions_[i].dead && actions_[i].action->getTag() == tag) killAction(i, true);
        i = next;
    }
    --busy_;
    sweepIfMostlyDead();
}

Action* Scheduler::getActionByTag(int tag, const Node* target) const {
    const uint32_t i = firstActionByTag(target, tag);
    return i == kNoEntry ? nullptr : actions_[i].action;
}

size_t Scheduler::getNumberOfRunningActions(const Node* target) const {
    return owns(target) ? target->sched_.actionCount : 0;
}

size_t Scheduler::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    size_t n = 0;
    if (!owns(target)) return n;
    for (uint32_t i = target->sched_.actions; i != kNoEntry; i = actions_[i].next)
        if (!actions_[i].dead && actions_[i].action->getTag() == tag) ++n;
    return n;
}

size_t Scheduler::getTotalActions() const { return liveActions_; }

void Scheduler::forgetTarget(Node* target) {
    // Wherever its entries are: a node being destroyed must leave nothing behind.
    Scheduler* owner = target ? target->sched_.owner : nullptr;
    if (!owner) return;
    owner->removeAllActionsFromTarget(target);
    owner->unscheduleAllForTarget(target);
}

void Scheduler::attachTo(Scheduler* parent, int priority) {
    detach();
    if (!parent) return;
    parent_ = parent;
    hookKey_ = "orb.scheduler." + std::to_string(reinterpret_cast<uintptr_t>(this));
    parent->scheduleHook([this](float dt) { update(dt); }, priority, hookKey_);
}

void Scheduler::detach() {
    if (parent_) parent_->unscheduleHook(hookKey_);
    parent_ = nullptr;
}

} // namespace orb

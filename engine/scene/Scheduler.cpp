// Scheduler: updates, hooks, timers and actions, swept after each pass so that callbacks may
// add or remove anything (including their own entry) safely.
//
// Pause state lives on the node (`schedPaused_`) so the per-frame check is one load. Actions
// added during a frame carry that frame's number and first advance on the next frame.
#include "scene/Scheduler.h"

#include "scene/Action.h"
#include "scene/Node.h"

#include <algorithm>

namespace orb {

RefPtr<Scheduler> Scheduler::create() { return makeRef<Scheduler>(); }

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    detach();
    for (auto& a : actions_)
        if (!a.dead) a.action->release();
}

bool Scheduler::paused(const Node* t) const { return t && t->schedPaused_; }

void Scheduler::update(float rawDt) {
    const float dt = rawDt * timeScale_;
    ++frame_;
    inUpdate_ = true;

    if (sortNeeded_) {
        // (priority, registration) is a total order: an in-place sort needs no buffer.
        std::sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
        std::sort(hooks_.begin(), hooks_.end(), [](const auto& a, const auto& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
        sortNeeded_ = false;
    }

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
            if (last) t.dead = true;
            auto fn = std::move(t.fn); // moved, not copied: no allocation per call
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
        if (!actions_[i].dead && a->isDone()) {
            actions_[i].dead = true;
            a->stop();
            a->release();
        }
    }

    inUpdate_ = false;
    sweep();
}

void Scheduler::sweep() {
    if (inUpdate_) return;
    std::erase_if(updates_, [](const UpdateEntry& e) { return e.dead; });
    std::erase_if(hooks_, [](const HookEntry& e) { return e.dead; });
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
    std::erase_if(actions_, [](const ActionEntry& e) { return e.dead; });
}

void Scheduler::scheduleUpdate(Node* target, int priority) {
    for (auto& e : updates_) {
        if (e.target == target && !e.dead) {
            if (e.priority != priority) {
                e.priority = priority;
                sortNeeded_ = true;
            }
            return;
        }
    }
    updates_.push_back({target, priority, ++orderCounter_, false});
    sortNeeded_ = true;
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& e : updates_)
        if (e.target == target) e.dead = true;
    sweep();
}

void Scheduler::scheduleHook(std::function<void(float)> fn, int priority, const std::string& key) {
    unscheduleHook(key);
    hooks_.push_back({std::move(fn), priority, ++orderCounter_, key, false});
    sortNeeded_ = true;
}

void Scheduler::unscheduleHook(const std::string& key) {
    for (auto& h : hooks_)
        if (h.key == key) h.dead = true;
    sweep();
}

void Scheduler::schedule(std::function<void(float)> fn, Node* target, float interval,
                         unsigned repeat, float delay, const std::string& key) {
    for (auto& t : timers_) {
        if (!t.dead && t.target == target && t.key == key) {
            t.interval = interval;
            return;
        }
    }
    timers_.push_back(
        {std::move(fn), target, key, interval, repeat, delay, 0.0, 0, delay > 0, false});
}

void Scheduler::unschedule(const std::string& key, Node* target) {
    for (auto& t : timers_)
        if (t.target == target && t.key == key) t.dead = true;
    sweep();
}

bool Scheduler::isScheduled(const std::string& key, const Node* target) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const Timer& t) {
        return !t.dead && t.target == target && t.key == key;
    });
}

void Scheduler::unscheduleAllForTarget(Node* target) {
    for (auto& t : timers_)
        if (t.target == target) t.dead = true;
    for (auto& e : updates_)
        if (e.target == target) e.dead = true;
    sweep();
}

void Scheduler::pauseTarget(Node* target) {
    if (target) target->schedPaused_ = true;
}
void Scheduler::resumeTarget(Node* target) {
    if (target) target->schedPaused_ = false;
}
bool Scheduler::isTargetPaused(const Node* target) const { return paused(target); }

void Scheduler::addAction(Action* action, Node* target, bool pausedTarget) {
    assert(action && target);
    // Re-running an action that is still running restarts it in place.
    for (auto& e : actions_) {
        if (!e.dead && e.action == action) {
            e.dead = true;
            e.action->release();
        }
    }
    action->retain();
    action->startWithTarget(target);
    // Started during frame N (its input, updates, timers or actions) means first advancing in
    // frame N+1. Outside an update pass the frame being prepared is the next one.
    actions_.push_back({action, target, inUpdate_ ? frame_ : frame_ + 1, false});
    if (pausedTarget) pauseTarget(target);
    sweep();
}

void Scheduler::removeAction(Action* action) {
    for (auto& e : actions_) {
        if (!e.dead && e.action == action) {
            e.dead = true;
            e.action->stop();
            e.action->release();
        }
    }
    sweep();
}

void Scheduler::removeAllActionsFromTarget(Node* target) {
    for (auto& e : actions_) {
        if (!e.dead && e.target == target) {
            e.dead = true;
            e.action->stop();
            e.action->release();
        }
    }
    sweep();
}

void Scheduler::removeActionByTag(int tag, Node* target) {
    for (auto& e : actions_) {
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            e.dead = true;
            e.action->stop();
            e.action->release();
            break;
        }
    }
    sweep();
}

void Scheduler::removeAllActionsByTag(int tag, Node* target) {
    for (auto& e : actions_) {
        if (!e.dead && e.target == target && e.action->getTag() == tag) {
            e.dead = true;
            e.action->stop();
            e.action->release();
        }
    }
    sweep();
}

Action* Scheduler::getActionByTag(int tag, const Node* target) const {
    for (const auto& e : actions_)
        if (!e.dead && e.target == target && e.action->getTag() == tag) return e.action;
    return nullptr;
}

size_t Scheduler::getNumberOfRunningActions(const Node* target) const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(), [&](const auto& e) {
        return !e.dead && e.target == target;
    }));
}

size_t Scheduler::getNumberOfRunningActionsByTag(const Node* target, int tag) const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(), [&](const auto& e) {
        return !e.dead && e.target == target && e.action->getTag() == tag;
    }));
}

size_t Scheduler::getTotalActions() const {
    return static_cast<size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](const auto& e) { return !e.dead; }));
}

void Scheduler::forgetTarget(Node* target) {
    removeAllActionsFromTarget(target);
    unscheduleAllForTarget(target);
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

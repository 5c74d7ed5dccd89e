// Scheduler and tree under churn: nodes, updates, timers and actions added and removed at
// random between frames and from inside callbacks, checked frame by frame against a plain
// model of the documented order (updates by priority then registration, timers and actions in
// insertion order, an action started in frame N first advancing in N+1, nothing of a node
// removed mid-frame running later in that frame). Plus the children list and the draw order
// through removals and re-sorts.
#include "SceneFixture.h"

#include "scene/Action.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
using namespace orb;

using ChurnTest = SceneTest;

// Logs "A<serial> " every step and never finishes.
class LogAction final : public Action {
public:
    LogAction(std::string* log, int serial) : log_(log), serial_(serial) {}
    double step(double) override {
        *log_ += "A" + std::to_string(serial_) + " ";
        return 0;
    }

private:
    std::string* log_;
    int serial_;
};

// A node whose update logs "U<id> " and then carries out what the test planned for it: remove
// another node (perhaps one still to run this frame) or start an action on itself.
struct Probe : Node {
    int id = 0;
    std::string* log = nullptr;
    RefPtr<Probe> victim; // held, so a victim replaced before the frame is still safe to ask
    bool startAction = false;
    std::function<void(Probe*)> start; // runs a logged action on this node
    void update(float) override {
        *log += "U" + std::to_string(id) + " ";
        if (victim) victim->removeFromParent();
        if (startAction) start(this);
        victim.reset();
        startAction = false;
    }
};

// What the scheduler should do, kept in the simplest possible form.
struct Model {
    struct Update {
        int node;
        int priority;
        long order;
    };
    struct Timer {
        int node;
        std::string key;
    };
    struct Act {
        int serial;
        int node;
        int tag;
        long firstStep; // the first frame it advances in
    };
    std::vector<Update> updates;
    std::vector<Timer> timers;
    std::vector<Act> actions;
    long orderCounter = 0;

    void scheduleUpdate(int node, int priority) {
        for (auto& u : updates)
            if (u.node == node) {
                u.priority = priority;
                return;
            }
        updates.push_back({node, priority, ++orderCounter});
    }
    void unscheduleUpdate(int node) {
        std::erase_if(updates, [&](const Update& u) { return u.node == node; });
    }
    void schedule(int node, const std::string& key) {
        for (const auto& t : timers)
            if (t.node == node && t.key == key) return;
        timers.push_back({node, key});
    }
    void unschedule(int node, const std::string& key) {
        std::erase_if(timers, [&](const Timer& t) { return t.node == node && t.key == key; });
    }
    void stopByTag(int node, int tag) {
        for (auto it = actions.begin(); it != actions.end(); ++it)
            if (it->node == node && it->tag == tag) {
                actions.erase(it);
                return;
            }
    }
    void stopAll(int node) {
        std::erase_if(actions, [&](const Act& a) { return a.node == node; });
    }
    void forget(int node) {
        unscheduleUpdate(node);
        std::erase_if(timers, [&](const Timer& t) { return t.node == node; });
        stopAll(node);
    }
    size_t actionsOf(int node) const {
        return size_t(std::count_if(actions.begin(), actions.end(),
                                    [&](const Act& a) { return a.node == node; }));
    }
};

TEST_F(ChurnTest, RandomChurnKeepsEveryDocumentedOrder) {
    constexpr int kSlots = 24;
    const long seed = 20240607;
    srand48(seed);
    auto pick = [](int n) { return static_cast<int>(lrand48() % n); };

    std::string log;
    Model model;
    std::vector<RefPtr<Probe>> slots(kSlots);
    int nextId = 0, nextSerial = 0;
    auto start = [&](Probe* p) {
        auto a = makeRef<LogAction>(&log, ++nextSerial);
        a->setTag(3);
        p->runAction(a.get());
    };
    auto fresh = [&](int slot) {
        auto p = makeRef<Probe>();
        p->id = ++nextId;
        p->log = &log;
        p->start = start;
        scene->addChild(p, pick(3) - 1);
        slots[size_t(slot)] = p;
    };
    for (int s = 0; s < kSlots; ++s)
        fresh(s);

    for (long step = 1; step <= 400; ++step) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", frame " + std::to_string(step));
        // Between frames: a burst of changes.
        for (int s = 0; s < kSlots; ++s)
            if (!slots[size_t(s)]->getParent()) fresh(s);
        for (int i = 0; i < 12; ++i) {
            Probe* p = slots[size_t(pick(kSlots))].get();
            const std::string key = pick(2) ? "a" : "b";
            switch (pick(9)) {
            case 0: {
                const int prio = pick(3) - 1;
                p->scheduleUpdateWithPriority(prio);
                model.scheduleUpdate(p->id, prio);
                break;
            }
            case 1:
                p->unscheduleUpdate();
                model.unscheduleUpdate(p->id);
                break;
            case 2: {
                const int tag = 1 + pick(2);
                auto a = makeRef<LogAction>(&log, ++nextSerial);
                a->setTag(tag);
                p->runAction(a.get());
                model.actions.push_back({nextSerial, p->id, tag, step + 1});
                break;
            }
            case 3: {
                const int tag = 1 + pick(3);
                p->stopActionByTag(tag);
                model.stopByTag(p->id, tag);
                break;
            }
            case 4:
                p->stopAllActions();
                model.stopAll(p->id);
                break;
            case 5:
                p->schedule(
                    [&log, id = p->id, key](float) { log += "T" + std::to_string(id) + key + " "; },
                    key);
                model.schedule(p->id, key);
                break;
            case 6:
                p->unschedule(key);
                model.unschedule(p->id, key);
                break;
            case 7: {
                const int slot = pick(kSlots);
                model.forget(slots[size_t(slot)]->id);
                slots[size_t(slot)]->removeFromParent();
                fresh(slot);
                break;
            }
            case 8: {
                Probe* other = slots[size_t(pick(kSlots))].get();
                if (other != p && pick(2)) {
                    p->victim = RefPtr<Probe>(other);
                } else {
                    p->startAction = true;
                }
                break;
            }
            }
        }
        for (const auto& s : slots)
            ASSERT_EQ(s->getNumberOfRunningActions(), model.actionsOf(s->id)) << "node " << s->id;

        // The frame as the model plays it, phase by phase.
        std::map<int, Probe*> byId;
        for (auto& s : slots)
            byId[s->id] = s.get();
        std::vector<Model::Update> order = model.updates;
        std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
            return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
        });
        std::vector<int> removed;
        auto isRemoved = [&](int id) {
            return std::find(removed.begin(), removed.end(), id) != removed.end();
        };
        std::string expected;
        int serial = nextSerial;
        for (const auto& u : order) {
            if (isRemoved(u.node)) continue;
            expected += "U" + std::to_string(u.node) + " ";
            const Probe* p = byId.at(u.node);
            if (p->victim && !isRemoved(p->victim->id)) {
                removed.push_back(p->victim->id);
                model.forget(p->victim->id);
            }
            if (p->startAction) model.actions.push_back({++serial, u.node, 3, step + 1});
        }
        for (const auto& t : model.timers)
            expected += "T" + std::to_string(t.node) + t.key + " ";
        for (const auto& a : model.actions)
            if (a.firstStep <= step) expected += "A" + std::to_string(a.serial) + " ";

        log.clear();
        stepFrames(1);
        ASSERT_EQ(log, expected);
        ASSERT_EQ(nextSerial, serial);
    }
    EXPECT_EQ(Director::getInstance()->getScheduler()->getTotalActions(), model.actions.size());
    for (auto& s : slots)
        s->victim.reset(); // victims may hold each other
}

// Draws its number; the tree test reads the draw order from it.
struct Numbered : Node {
    int number = 0;
    std::vector<int>* drawn = nullptr;
    void draw(Renderer*, const Affine&) override { drawn->push_back(number); }
};

// Children added, removed (also from inside a walk) and re-ordered at random: the list, the
// count, lookups by tag and the draw order always match a plain sorted model.
TEST_F(ChurnTest, ChildrenStayInDrawOrderThroughRemovalsAndReorders) {
    const long seed = 7321;
    srand48(seed);
    auto pick = [](int n) { return static_cast<int>(lrand48() % n); };
    std::vector<int> drawn;
    auto parent = makeRef<Numbered>();
    parent->number = -1;
    parent->drawn = &drawn;
    scene->addChild(parent);
    struct Entry {
        RefPtr<Numbered> node;
        int z;
        long arrival;
    };
    std::vector<Entry> model; // in insertion order
    long arrival = 0;
    int next = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const int ops = 1 + pick(12);
        for (int i = 0; i < ops; ++i) {
            const int what = model.empty() ? 0 : pick(4);
            if (what <= 1) {
                auto n = makeRef<Numbered>();
                n->number = ++next;
                n->drawn = &drawn;
                const int z = pick(5) - 2;
                parent->addChild(n, z, n->number);
                model.push_back({n, z, ++arrival});
            } else if (what == 2) {
                const size_t k = size_t(pick(int(model.size())));
                model[k].node->removeFromParent();
                model.erase(model.begin() + long(k));
            } else {
                const size_t k = size_t(pick(int(model.size())));
                model[k].z = pick(5) - 2;
                model[k].node->setLocalZOrder(model[k].z);
            }
        }
        // Sometimes a walk removes every third child it meets on the way.
        if (pick(4) == 0) {
            int seen = 0;
            parent->walk([&](Node* n) {
                if (n == parent.get() || ++seen % 3 != 0) return;
                n->removeFromParent();
                std::erase_if(model, [n](const Entry& e) { return e.node.get() == n; });
            });
        }
        std::vector<Entry> sorted = model;
        std::sort(sorted.begin(), sorted.end(), [](const Entry& a, const Entry& b) {
            return a.z != b.z ? a.z < b.z : a.arrival < b.arrival;
        });
        std::vector<int> want; // negative z, then the parent itself (-1), then the rest
        for (const auto& e : sorted)
            if (e.z < 0) want.push_back(e.node->number);
        want.push_back(-1);
        for (const auto& e : sorted)
            if (e.z >= 0) want.push_back(e.node->number);

        drawn.clear();
        parent->visit(nullptr, Affine{}, 255, Color3B::WHITE);
        ASSERT_EQ(drawn, want);
        ASSERT_EQ(parent->getChildrenCount(), model.size());
        std::vector<Node*> children(parent->getChildren().begin(), parent->getChildren().end());
        std::vector<Node*> wantChildren;
        for (const auto& e : sorted)
            wantChildren.push_back(e.node.get());
        ASSERT_EQ(children, wantChildren);
        for (int probe = 0; probe < 3 && !model.empty(); ++probe) {
            const Entry& e = model[size_t(pick(int(model.size())))];
            ASSERT_EQ(parent->getChildByTag(e.node->number), e.node.get());
            ASSERT_EQ(e.node->getParent(), parent.get());
        }
        ASSERT_EQ(parent->getChildByTag(next + 1), nullptr);
    }
}

} // namespace

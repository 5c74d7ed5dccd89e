// Node: the element of the scene tree: transform, visibility, opacity and colour (with optional
// cascade), tags, local z-order, children, actions, per-frame updates, named timers, pause.
//
// Ownership: a parent owns its children (retained in `children_`); everything else holds plain
// pointers. Removing a node with cleanup stops its actions, timers and updates. A node's
// actions, updates and timers run on its scheduler (the Director's unless `setScheduler`).
// Rotation is in clockwise degrees; positions are in the parent's space, y up.
// Single-threaded; a node may be removed from inside its own callbacks.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orb {

class Action;
class Scheduler;
class Renderer;
class EventDispatcher;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Returns null when init fails (never for a plain node).
    static RefPtr<Node> create();
    Node();
    ~Node() override;
    // Subclasses override and call the base; returning false makes `create` return null.
    virtual bool init();

    // --- transform -------------------------------------------------------------------------
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    // Anchor in [0,1]^2 of the content size; the point that sits at `position`.
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s);
    void setScale(float sx, float sy);
    virtual void setScaleX(float sx);
    virtual void setScaleY(float sy);
    // Uniform scale; asserts in debug when x and y differ (use getScaleX/Y).
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Clockwise degrees.
    virtual void setRotation(float deg);
    float getRotation() const { return rotation_; }

    // Parent-space transform of this node (anchor, scale, rotation, position).
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // Content rectangle in the parent's space (axis-aligned bounds of the transformed box).
    Rect getBoundingBox() const;

    // --- appearance ------------------------------------------------------------------------
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }

    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // Opacity after the cascade from ancestors that enable it.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool e) { cascadeOpacity_ = e; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool e) { cascadeColor_ = e; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- identity --------------------------------------------------------------------------
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& getName() const { return name_; }

    // --- tree ------------------------------------------------------------------------------
    // Draw order among siblings: lower first; ties keep insertion order; negative draws
    // before the parent itself.
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZ_; }

    void addChild(Node* child);
    void addChild(Node* child, int localZ);
    void addChild(Node* child, int localZ, int tag);
    // Removes `child`; with cleanup its actions, timers and updates stop (recursively).
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    Node* getParent() const { return parent_; }
    // The children in draw order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size() - childHoles_; }
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // Depth-first walk, each node before its children (children in draw order).
    void walk(const std::function<void(Node*)>& fn);

    // --- lifecycle -------------------------------------------------------------------------
    // Called when the node (or an ancestor) joins / leaves the running scene.
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const { return running_; }
    void setOnEnterCallback(std::function<void()> f) { onEnterCb_ = std::move(f); }
    void setOnExitCallback(std::function<void()> f) { onExitCb_ = std::move(f); }
    // Stops all actions, timers and updates of this node and its subtree.
    virtual void cleanup();

    // --- actions ---------------------------------------------------------------------------
    // Starts `action` on this node; it first advances on the next frame. Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    // Stops the first action with this tag / every action with it.
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;
    size_t getNumberOfRunningActionsByTag(int tag) const;

    // --- scheduling ------------------------------------------------------------------------
    // Per-frame `update(dt)` with the scheduler's scaled dt; lower priority runs first.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt);

    // Named timer: `fn(dt)` every `interval` seconds (0: every frame), `repeat` extra times
    // after the first (kRepeatForever: endless), first after `delay`. Re-scheduling a key
    // only changes its interval.
    void schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> fn, float interval, const std::string& key);
    void schedule(std::function<void(float)> fn, const std::string& key);
    void scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Freezes (resumes) this node's updates, timers, actions and input listeners.
    virtual void pause();
    virtual void resume();
    bool isPaused() const;

    // Moves this node's actions, updates and timers to `s` (null: the Director's).
    void setScheduler(Scheduler* s);
    Scheduler* getScheduler() const;

    // --- drawing ---------------------------------------------------------------------------
    // Draws the subtree: children with negative z, this node, then the rest.
    virtual void visit(Renderer* renderer, const Affine& parentTransform, uint8_t parentOpacity,
                       const Color3B& parentColor);
    // Draws this node alone; `transform` maps node space to world (design) space.
    virtual void draw(Renderer* renderer, const Affine& transform);
    // Opacity and colour as of the last visit (what draw should use).
    uint8_t visitOpacity() const { return visitOpacity_; }
    const Color3B& visitColor() const { return visitColor_; }

    // Order of insertion among siblings (stable tie-break for z).
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

protected:
    // Puts the children in draw order (and closes the gaps removals left).
    void sortChildrenIfNeeded() const;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_ = Color3B::WHITE;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    uint8_t visitOpacity_ = 255;
    Color3B visitColor_ = Color3B::WHITE;

private:
    friend class Scheduler;
    friend class EventDispatcher;

    // Where this node's entries sit on its scheduler, so that adding and removing them costs
    // no scan of every live entry. Kept by the scheduler alone.
    struct SchedulerLinks {
        static constexpr uint32_t kNone = 0xffffffffu;
        Scheduler* owner = nullptr; // the scheduler holding its entries (null: none)
        uint32_t update = kNone;    // its per-frame update entry
        uint32_t timers = kNone;    // its first timer; the rest follow through the entries
        uint32_t actions = kNone;   // its first action, likewise
        uint32_t timerCount = 0;    // live timers
        uint32_t actionCount = 0;   // live actions
    };

    int tag_ = kInvalidTag;
    std::string name_;
    int localZ_ = 0;
    uint64_t orderOfArrival_ = 0;
    void tidyChildren() const;

    Node* parent_ = nullptr;
    // Retained. A removed child leaves a null until the next tidy, so that removing costs the
    // same however many siblings there are; every reader skips or closes the gaps first.
    mutable std::vector<Node*> children_;
    mutable std::vector<Node*> childScratch_; // room for merging new children into draw order
    mutable size_t childHoles_ = 0;
    // children_[0, sortedChildren_) is in draw order (gaps aside); sortedLastZ_ is the z of its
    // last entry, so a child appended at or above it keeps the order without a sort.
    mutable size_t sortedChildren_ = 0;
    mutable int sortedLastZ_ = 0;
    mutable int iteratingChildren_ = 0; // loops over children_ under way: no tidying
    uint32_t indexInParent_ = 0;
    bool running_ = false;
    bool paused_ = false;      // pause() by the user
    bool schedPaused_ = false; // frozen on the scheduler (paused or not running)
    std::function<void()> onEnterCb_, onExitCb_;
    RefPtr<Scheduler> scheduler_; // null: the Director's
    SchedulerLinks sched_;
    uint32_t listenerCount_ = 0; // event listeners tied to this node
};

constexpr unsigned kRepeatForever = 0xffffffffu;

} // namespace orb

// Node: tree, transform, appearance cascade and the bridges to the scheduler and dispatcher.
//
// Children are kept sorted lazily (z, then arrival) the first time they are walked after a
// change: a child appended at or above the last z keeps the order as it is, others are sorted
// among themselves and merged in; a removed child leaves a gap that the next walk closes. So
// adding and removing cost the same with four siblings or four thousand (projectiles come and
// go by the dozen each frame). Everything scheduled for a node is forgotten on cleanup and in
// the destructor, so a scheduler never holds a dangling target.
#include "scene/Node.h"

#include "base/ProgrammingError.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Scheduler.h"

#include <algorithm>

namespace orb {
namespace {
// One counter serves all parents, since only the relative order among siblings matters. It starts
// at 0 and is raised before use, so an added child has at least 1.
uint64_t gArrival = 0;
} // namespace

RefPtr<Node> Node::create() { return createWithInit<Node>(); }

Node::Node() = default;

Node::~Node() {
    // The list is emptied before any child is released, so code run by a child's destruction finds
    // no half-freed siblings here. Clearing `parent_` matters for children that outlive this node
    // through other references: they would otherwise point at freed memory. No exit callbacks run
    // on this path.
    std::vector<Node*> old;
    old.swap(children_);
    for (Node* c : old) {
        if (!c) continue;
        c->parent_ = nullptr;
        c->release();
    }
    getScheduler()->forgetTarget(this);
    if (listenerCount_ > 0) {
        if (auto* d = Director::getInstance()->getEventDispatcher())
            d->removeEventListenersForNode(this);
    }
}

bool Node::init() { return true; }

void Node::setPosition(const Vec2& p) { position_ = p; }
void Node::setAnchorPoint(const Vec2& a) { anchor_ = a; }
void Node::setContentSize(const Size& s) { contentSize_ = s; }
// Writes both fields directly and bypasses the virtual setScaleX and setScaleY, unlike the
// two-argument form. A subclass that reacts to scale changes must override this one as well.
void Node::setScale(float s) { scaleX_ = scaleY_ = s; }
void Node::setScale(float sx, float sy) {
    setScaleX(sx);
    setScaleY(sy);
}
void Node::setScaleX(float sx) { scaleX_ = sx; }
void Node::setScaleY(float sy) { scaleY_ = sy; }
void Node::setRotation(float deg) { rotation_ = deg; }

Affine Node::getNodeToParentTransform() const {
    // position * rotate(clockwise) * scale * -anchorInPoints
    const float rad = -degToRad(rotation_);
    // Most nodes never turn: cos(±0) is 1 and sin(±0) is that same zero, without the calls.
    const float c = rad == 0 ? 1.0f : std::cos(rad), s = rad == 0 ? rad : std::sin(rad);
    const float ax = anchor_.x * contentSize_.width, ay = anchor_.y * contentSize_.height;
    Affine t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

// Each ancestor is multiplied on the left, so a point passes through this node's transform first
// and the root's last. Nothing is cached: the result is current even between frames, at a cost
// that grows with depth.
Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->getNodeToParentTransform() * t;
    return t;
}

// Needs an invertible matrix, so the result only has meaning while no scale from here up to the
// root is 0.
Affine Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().apply(p); }
Vec2 Node::convertToNodeSpace(const Vec2& p) const { return getWorldToNodeTransform().apply(p); }

Rect Node::getBoundingBox() const {
    const Affine t = getNodeToParentTransform();
    // All four corners are needed because rotation or negative scale can make any of them the
    // extreme. A 100x50 box turned 90 degrees about anchor and position (0, 0) spans x 0..50 and y
    // -100..0. Children sticking out of the content size do not count.
    const Vec2 pts[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}),
                         t.apply({0, contentSize_.height}),
                         t.apply({contentSize_.width, contentSize_.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const Vec2& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

uint8_t Node::getDisplayedOpacity() const {
    float o = opacity_;
    // The flag is read on the ancestor, not on this node, and the first ancestor without it ends
    // the climb, even if others above have it set. Opacity 128 under a cascading parent at 128
    // gives about 64.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_)
        o *= p->opacity_ / 255.0f;
    return clampByte(o);
}

Color3B Node::getDisplayedColor() const {
    float r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r *= p->color_.r / 255.0f;
        g *= p->color_.g / 255.0f;
        b *= p->color_.b / 255.0f;
    }
    return {clampByte(r), clampByte(g), clampByte(b)};
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    // One changed z can invalidate the whole sorted prefix, so the parent starts over at its next
    // walk. The arrival number stays, so equal z still falls back to insertion order.
    if (parent_) parent_->sortedChildren_ = 0;
}

void Node::addChild(Node* child) { addChild(child, child ? child->localZ_ : 0); }
void Node::addChild(Node* child, int localZ) {
    addChild(child, localZ, child ? child->tag_ : kInvalidTag);
}
void Node::addChild(Node* child, int localZ, int tag) {
    ORB_ASSERT(child, "addChild: null child");
    ORB_ASSERT(!child->parent_, "addChild: child already has a parent");
    if (!child || child->parent_) return;
    child->retain();
    child->parent_ = this;
    child->localZ_ = localZ;
    child->tag_ = tag;
    child->orderOfArrival_ = ++gArrival;
    // Arrival only grows, so a child at or above the last sorted z is already in place.
    if (sortedChildren_ == children_.size() && (children_.empty() || localZ >= sortedLastZ_)) {
        ++sortedChildren_;
        sortedLastZ_ = localZ;
    }
    child->indexInParent_ = static_cast<uint32_t>(children_.size());
    children_.push_back(child);
    if (running_) child->onEnter();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->parent_ != this) return;
    ORB_ASSERT(children_[child->indexInParent_] == child, "a child knows its place");
    // Keep the child alive through its exit callbacks even if they drop other references.
    RefPtr<Node> hold(child);
    children_[child->indexInParent_] = nullptr;
    ++childHoles_;
    if (child->running_) child->onExit();
    if (doCleanup) child->cleanup();
    child->parent_ = nullptr;
    child->release();
    // Gaps are closed by the next walk; a tree nobody walks closes them once they dominate.
    if (childHoles_ > 32 && childHoles_ * 2 > children_.size()) tidyChildren();
}

void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeAllChildren(bool doCleanup) {
    std::vector<Node*> old;
    // Callbacks below see a parent without children, and a child they add goes into the new list
    // and survives this call. The gap and sort counters are reset to match the empty list.
    old.swap(children_);
    childHoles_ = 0;
    sortedChildren_ = 0;
    for (Node* c : old) {
        if (!c) continue;
        if (c->running_) c->onExit();
        if (doCleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

// The reference is to the live list, so adding or removing children changes it under the caller.
// While a loop over the children is under way, neither sorting nor tidying happens and the list
// may contain nulls.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

// Searches direct children only, in their current storage order and without sorting first. With
// duplicate tags, the result can thus depend on whether a walk has happened since the last change.
Node* Node::getChildByTag(int tag) const {
    for (Node* c : children_)
        if (c && c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* c : children_)
        if (c && c->name_ == name) return c;
    return nullptr;
}

void Node::tidyChildren() const {
    if (childHoles_ == 0 || iteratingChildren_ > 0) return;
    size_t kept = 0, keptSorted = 0;
    for (size_t i = 0; i < children_.size(); ++i) {
        Node* c = children_[i];
        if (!c) continue;
        // The sorted prefix shrinks by the gaps inside it. With [A, null, B, C] and a prefix of 3,
        // the list becomes [A, B, C] with a prefix of 2, and C is still to be sorted.
        if (i < sortedChildren_) ++keptSorted;
        c->indexInParent_ = static_cast<uint32_t>(kept);
        children_[kept++] = c;
    }
    children_.resize(kept);
    sortedChildren_ = keptSorted;
    childHoles_ = 0;
}

void Node::sortChildrenIfNeeded() const {
    if (iteratingChildren_ > 0) return; // never reorder under a loop over the children
    // Must come before the sort, which dereferences every entry and would fail on a gap.
    tidyChildren();
    const size_t n = children_.size();
    if (sortedChildren_ >= n) return;
    // (z, arrival) is a total order: no stable sort (and no buffer) needed.
    auto drawsBefore = [](const Node* a, const Node* b) {
        if (a->localZ_ != b->localZ_) return a->localZ_ < b->localZ_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    };
    const auto mid = children_.begin() + static_cast<std::ptrdiff_t>(sortedChildren_);
    std::sort(mid, children_.end(), drawsBefore);
    // If the first newcomer does not belong before the last sorted child, the two runs are already
    // in order and no merge is needed.
    if (sortedChildren_ > 0 && drawsBefore(*mid, *(mid - 1))) {
        // Merged from the back: only the newcomers need room elsewhere.
        childScratch_.assign(mid, children_.end());
        // Fills from the end, so no sorted child is overwritten before it has moved. Merging z [1,
        // 3, 5] with [2, 4] places 5, 4, 3, 2 in turn. Once the newcomers run out, the remaining
        // head (here 1) is already in its place.
        size_t head = sortedChildren_, tail = childScratch_.size(), out = n;
        while (tail > 0) {
            if (head > 0 && drawsBefore(childScratch_[tail - 1], children_[head - 1])) {
                children_[--out] = children_[--head];
            } else {
                children_[--out] = childScratch_[--tail];
            }
        }
        childScratch_.clear();
    }
    for (size_t i = 0; i < n; ++i)
        children_[i]->indexInParent_ = static_cast<uint32_t>(i);
    sortedChildren_ = n;
    sortedLastZ_ = children_.back()->localZ_;
}

void Node::walk(const std::function<void(Node*)>& fn) {
    RefPtr<Node> hold(this);
    // Runs before the children are copied, so children added by `fn` to this node are walked too.
    // A child removed later by a sibling's callback is still visited, because the copy keeps it
    // alive.
    fn(this);
    sortChildrenIfNeeded();
    // A copy: the callback may add or remove nodes.
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c) c->walk(fn);
}

void Node::onEnter() {
    // Set before the callback, so a child added there enters at once through addChild. The
    // `running_` check in the loop then keeps it from entering twice.
    running_ = true;
    if (!paused_) getScheduler()->resumeTarget(this);
    if (onEnterCb_) onEnterCb_();
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c && c->parent_ == this && !c->running_) c->onEnter();
}

void Node::onExit() {
    // `paused_` is left alone, so a node paused by the user is still paused when it enters again.
    running_ = false;
    // A node out of the running scene freezes until it enters again.
    getScheduler()->pauseTarget(this);
    if (onExitCb_) onExitCb_();
    std::vector<RefPtr<Node>> kids(children_.begin(), children_.end());
    for (auto& c : kids)
        if (c && c->parent_ == this && c->running_) c->onExit();
}

// Listeners tied to the node are not removed here; that happens in the destructor.
void Node::cleanup() {
    Scheduler* s = getScheduler();
    s->removeAllActionsFromTarget(this);
    s->unscheduleAllForTarget(this);
    // By index: stopping actions may run code that removes children (gaps stay put meanwhile).
    ++iteratingChildren_;
    // The size is read again each round, so children appended meanwhile are cleaned up as well.
    for (size_t i = 0; i < children_.size(); ++i)
        if (Node* c = children_[i]) c->cleanup();
    --iteratingChildren_;
}

Action* Node::runAction(Action* action) {
    ORB_ASSERT(action, "runAction: null action");
    if (!action) return nullptr;
    getScheduler()->addAction(action, this, !running_ || isPaused());
    return action;
}

void Node::stopAllActions() { getScheduler()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* a) { getScheduler()->removeAction(a); }
void Node::stopActionByTag(int tag) { getScheduler()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { getScheduler()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getScheduler()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const {
    return getScheduler()->getNumberOfRunningActions(this);
}
size_t Node::getNumberOfRunningActionsByTag(int tag) const {
    return getScheduler()->getNumberOfRunningActionsByTag(this, tag);
}

void Node::scheduleUpdateWithPriority(int priority) {
    getScheduler()->scheduleUpdate(this, priority);
    // A node outside the running scene must not tick yet; onEnter resumes it unless it was paused.
    if (!running_) getScheduler()->pauseTarget(this);
}
void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }
void Node::update(float) {}

void Node::schedule(std::function<void(float)> fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(std::move(fn), this, interval, repeat, delay, key);
    if (!running_) getScheduler()->pauseTarget(this);
}
void Node::schedule(std::function<void(float)> fn, float interval, const std::string& key) {
    schedule(std::move(fn), interval, kRepeatForever, 0, key);
}
void Node::schedule(std::function<void(float)> fn, const std::string& key) {
    schedule(std::move(fn), 0, kRepeatForever, 0, key);
}
void Node::scheduleOnce(std::function<void(float)> fn, float delay, const std::string& key) {
    // No repeats beyond the first call, so `fn` fires once after `delay`.
    schedule(std::move(fn), 0, 0, delay, key);
}
void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, this);
}
void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
    // Affects this node alone; children keep running.
    paused_ = true;
    getScheduler()->pauseTarget(this);
}
void Node::resume() {
    paused_ = false;
    // Outside the running scene only the flag changes, and onEnter does the actual resuming.
    if (running_) getScheduler()->resumeTarget(this);
}
bool Node::isPaused() const { return paused_; }

void Node::setScheduler(Scheduler* s) {
    Scheduler* old = getScheduler();
    Scheduler* next = s ? s : Director::getInstance()->getScheduler();
    // Compares the schedulers in effect, so passing the Director's own to a node that already uses
    // it by default changes nothing.
    if (old == next) return;
    // Running actions and timers do not migrate; callers set the scheduler before scheduling.
    old->forgetTarget(this);
    // Must follow forgetTarget, since this assignment may drop the last reference to the old
    // scheduler.
    scheduler_ = s;
    if (!running_ || paused_) next->pauseTarget(this);
}

Scheduler* Node::getScheduler() const {
    return scheduler_ ? scheduler_.get() : Director::getInstance()->getScheduler();
}

void Node::visit(Renderer* r, const Affine& parentTransform, uint8_t parentOpacity,
                 const Color3B& parentColor) {
    if (!visible_) return;
    const Node* p = parent_;
    // Rounds to a byte at every level, while getDisplayedOpacity rounds once at the end, so deep
    // trees can differ slightly between the two.
    visitOpacity_ =
        (p && p->cascadeOpacity_) ? clampByte(opacity_ * (parentOpacity / 255.0f)) : opacity_;
    visitColor_ = (p && p->cascadeColor_) ? Color3B{clampByte(color_.r * (parentColor.r / 255.0f)),
                                                    clampByte(color_.g * (parentColor.g / 255.0f)),
                                                    clampByte(color_.b * (parentColor.b / 255.0f))}
                                          : color_;
    const Affine t = parentTransform * getNodeToParentTransform();
    // Has to precede the increment below, because sorting is refused while the counter is above 0.
    sortChildrenIfNeeded();
    ++iteratingChildren_;
    size_t i = 0;
    // Gaps are passed over without ending the loop. With z [-2, -1, 0, 3] it stops at index 2,
    // this node draws, and the second loop goes on with 0 and 3.
    for (; i < children_.size() && (!children_[i] || children_[i]->localZ_ < 0); ++i)
        if (Node* c = children_[i]) c->visit(r, t, visitOpacity_, visitColor_);
    draw(r, t);
    for (; i < children_.size(); ++i)
        if (Node* c = children_[i]) c->visit(r, t, visitOpacity_, visitColor_);
    --iteratingChildren_;
}

void Node::draw(Renderer*, const Affine&) {}

} // namespace orb

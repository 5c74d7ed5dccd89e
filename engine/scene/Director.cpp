// Director: scene switching at step boundaries, the no-border mapping, the news of a changed
// view, and the game step.
#include "scene/Director.h"

#include "base/ProgrammingError.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"

#include <algorithm>

namespace orb {

Director* Director::getInstance() {
    static Director instance;
    return &instance;
}

Director::Director()
    : scheduler_(Scheduler::create()), dispatcher_(std::make_unique<EventDispatcher>()) {}

Director::~Director() { reset(); }

// Clears scenes, listeners, the scheduler and the counters; frame size, design size and policy
// stay, and the scale is derived from them again. The running scene leaves before the listeners
// and scheduler go, so its exit and cleanup still find both.
void Director::reset() {
    next_.reset();
    if (running_) {
        RefPtr<Scene> old = std::move(running_);
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (dispatcher_) {
        dispatcher_->removeAllEventListeners();
        dispatcher_->setInputObserver({});
        dispatcher_->forgetHeldInput();
        dispatcher_->setUsingKeys(false);
    }
    scheduler_ = Scheduler::create();
    recomputeScale();
    animating_ = true;
    ending_ = false;
    frames_ = 0;
    totalTime_ = 0;
    lastDt_ = 0;
}

// Enters the scene at once, while a replacement waits for the next step.
void Director::runWithScene(Scene* scene) {
    ORB_ASSERT(scene && !running_, "runWithScene: a scene already runs");
    if (!scene) return;
    if (running_) {
        replaceScene(scene);
        return;
    }
    running_ = scene;
    running_->onEnter();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    // A second call before the next step overwrites the first, whose scene then never enters.
    next_ = scene;
}

bool Director::isResting() const { return running_ && !next_ && running_->isResting(); }

void Director::applyPendingScene() {
    if (!next_) return;
    RefPtr<Scene> old = std::move(running_);
    // The members switch before any callback, so the old scene's exit already sees the new one as
    // running, and a replacement requested in a callback waits for the next step.
    running_ = std::move(next_);
    if (old) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
        old.reset(); // released here, before the new scene's first update
    }
    running_->onEnter();
}

void Director::setFrameSize(float w, float h) {
    // Both are derived from the frame size and scale, so they must be read before those change.
    const Size size = getVisibleSize();
    const Vec2 origin = getVisibleOrigin();
    frameSize_ = {w, h};
    recomputeScale();
    if (running_ && dispatcher_ && (getVisibleSize() != size || getVisibleOrigin() != origin))
        dispatcher_->dispatchCustomEvent(kViewChangedEvent);
}

void Director::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    designSize_ = {w, h};
    policy_ = policy;
    recomputeScale();
}

void Director::recomputeScale() {
    // Keeps the previous scale, as an empty design size would divide by zero.
    if (designSize_.width <= 0 || designSize_.height <= 0) return;
    const float sx = frameSize_.width / designSize_.width;
    const float sy = frameSize_.height / designSize_.height;
    switch (policy_) {
    // The larger ratio fills the frame and crops the other axis: a 720x1600 frame over a 360x640
    // design gives max(2, 2.5) = 2.5, so 288x640 is visible from (36, 0).
    case ResolutionPolicy::NoBorder: scaleX_ = scaleY_ = std::max(sx, sy); break;
    case ResolutionPolicy::ShowAll: scaleX_ = scaleY_ = std::min(sx, sy); break;
    case ResolutionPolicy::ExactFit:
        scaleX_ = sx;
        scaleY_ = sy;
        break;
    }
}

Size Director::getVisibleSize() const {
    if (policy_ != ResolutionPolicy::NoBorder) return designSize_;
    return {frameSize_.width / scaleX_, frameSize_.height / scaleY_};
}

Vec2 Director::getVisibleOrigin() const {
    if (policy_ != ResolutionPolicy::NoBorder) return {0, 0};
    const Size v = getVisibleSize();
    return {(designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2};
}

Vec2 Director::convertFrameToDesign(Vec2 px) const {
    // The scaled design area is centred on the frame (cropped or letterboxed by the policy).
    const float vpX = (frameSize_.width - designSize_.width * scaleX_) / 2;
    const float vpY = (frameSize_.height - designSize_.height * scaleY_) / 2;
    // Flips y as well. In that 720x1600 frame vpX is -90, so pixel (0, 0) maps to (36, 640), the
    // top left of the visible area.
    return {(px.x - vpX) / scaleX_, (frameSize_.height - px.y - vpY) / scaleY_};
}

bool Director::stepFrame(float dt) {
    if (!animating_) return false;
    applyPendingScene();
    // Set before the update so callbacks read this step's dt; the totals below still exclude the
    // step while it runs.
    lastDt_ = dt;
    scheduler_->update(dt);
    ++frames_;
    totalTime_ += dt;
    return true;
}

} // namespace orb

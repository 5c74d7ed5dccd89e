// Autoplay: hold / release / slide decisions on the player's own random stream.
//
// The stream is splitmix64, kept in this object, so the game's lrand48() draws are the same
// with or without the player. One finger (id 0) or the arrow keys; decisions fall on whole
// fixed steps. The end-panel and menu phases draw from the same stream, so a run with game
// after game replays exactly.
#include "app/Autoplay.h"

#include "app/KivGameScene.h"
#include "core/KivGame.h"
#include "core/KivHero.h"

#include "scene/Director.h"
#include "scene/EventDispatcher.h"

namespace Kiv::Run {

Autoplay::Autoplay(uint64_t seed, Style style, double reactionSec)
    : state_(seed ^ 0x6a09e667f3bcc909ull), style_(style) {
    if (style_ == Style::Dodge) dodge_ = std::make_unique<DodgePlayer>(reactionSec);
}

Autoplay::~Autoplay() = default;

uint64_t Autoplay::nextRandom() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int Autoplay::range(int lo, int hi) {
    return lo + static_cast<int>(nextRandom() % static_cast<uint64_t>(hi - lo + 1));
}

void Autoplay::press(bool left, bool began) {
    orb::Director* d = orb::Director::getInstance();
    orb::EventDispatcher* ed = d->getEventDispatcher();
    if (keys_) {
        // Turning round rolls from one arrow to the other: the new one down, then the old one up.
        ed->dispatchKey(left ? orb::KeyCode::LeftArrow : orb::KeyCode::RightArrow, true);
        if (!began)
            ed->dispatchKey(left ? orb::KeyCode::RightArrow : orb::KeyCode::LeftArrow, false);
        return;
    }
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    // A point well inside the chosen half, at a varying height.
    const float fx = left ? 0.25f : 0.75f;
    const float fy = 0.2f + 0.6f * float(range(0, 100)) / 100.0f;
    const orb::Vec2 p(o.x + v.width * fx, o.y + v.height * fy);
    if (began)
        ed->dispatchTouchBegan(0, p);
    else
        ed->dispatchTouchMoved(0, p);
}

void Autoplay::release() {
    orb::Director* d = orb::Director::getInstance();
    orb::EventDispatcher* ed = d->getEventDispatcher();
    if (keys_) {
        ed->dispatchKey(left_ ? orb::KeyCode::LeftArrow : orb::KeyCode::RightArrow, false);
        return;
    }
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    ed->dispatchTouchEnded(
        0, orb::Vec2(o.x + v.width * (left_ ? 0.25f : 0.75f), o.y + v.height * 0.5f));
}

void Autoplay::tapLater(uint64_t at, orb::Vec2 button) {
    // A person lets go when the ship is gone; the finger lifts at the next step, since input
    // sent from inside the game's own events would not replay at the same moment.
    if (holding_) pending_ = Pending::Hold;
    holding_ = false;
    button_ = button;
    phase_ = Phase::Panel;
    nextChange_ = at;
}

void Autoplay::gameEnded(uint64_t frame, orb::Vec2 replayButton) {
    tapLater(frame + static_cast<uint64_t>(range(kPanelPauseMinFrames, kPanelPauseMaxFrames)),
             replayButton);
}

void Autoplay::menuShown(uint64_t frame, orb::Vec2 playButton) {
    tapLater(frame + kMenuPauseFrames, playButton);
}

void Autoplay::wait() {
    if (holding_) pending_ = Pending::Hold;
    holding_ = false;
    phase_ = Phase::Idle;
}

void Autoplay::gameStarted(uint64_t frame) {
    if (phase_ == Phase::Playing) return;
    if (phase_ == Phase::Tapping) pending_ = Pending::Tap;
    phase_ = Phase::Playing;
    holding_ = false;
    if (dodge_) dodge_->reset();
    nextChange_ = frame + static_cast<uint64_t>(range(12, 40)); // a moment to get ready
}

void Autoplay::stepPanel(uint64_t frame) {
    orb::EventDispatcher* ed = orb::Director::getInstance()->getEventDispatcher();
    switch (phase_) {
    case Phase::Panel:
    case Phase::AwaitingGame: {
        // A finger lands near the button's centre, never exactly on it.
        tapPoint_ = button_ + orb::Vec2(float(range(-6, 6)), float(range(-6, 6)));
        ed->dispatchTouchBegan(0, tapPoint_);
        phase_ = Phase::Tapping;
        nextChange_ = frame + static_cast<uint64_t>(range(kTapMinFrames, kTapMaxFrames));
        break;
    }
    case Phase::Tapping:
        ed->dispatchTouchEnded(0, tapPoint_);
        phase_ = Phase::AwaitingGame;
        nextChange_ = frame + static_cast<uint64_t>(kRetapFrames);
        break;
    case Phase::Playing:
    case Phase::Idle: break;
    }
}

void Autoplay::step(uint64_t frame) {
    switch (pending_) {
    case Pending::Hold: release(); break;
    case Pending::Tap:
        orb::Director::getInstance()->getEventDispatcher()->dispatchTouchEnded(0, tapPoint_);
        break;
    case Pending::None: break;
    }
    pending_ = Pending::None;
    if (phase_ == Phase::Playing && dodge_) {
        stepDodge(frame);
        return;
    }
    if (frame < nextChange_ || phase_ == Phase::Idle) return;
    if (phase_ != Phase::Playing) {
        stepPanel(frame);
        return;
    }
    if (!holding_) {
        keys_ = range(0, 4) == 0; // now and then the arrow keys instead of a finger
        left_ = (nextRandom() & 1) != 0;
        press(left_, true);
        holding_ = true;
        nextChange_ = frame + static_cast<uint64_t>(range(12, 150)); // 0.2 s to 2.5 s
        return;
    }
    if (range(0, 3) == 0) {
        // Turn round without letting go.
        left_ = !left_;
        press(left_, false);
        nextChange_ = frame + static_cast<uint64_t>(range(12, 90));
        return;
    }
    release();
    holding_ = false;
    nextChange_ = frame + static_cast<uint64_t>(range(6, 60)); // 0.1 s to 1 s
}

void Autoplay::stepDodge(uint64_t frame) {
    orb::Director* d = orb::Director::getInstance();
    const KivGameScene* scene = KivGameScene::fromScene(d->getRunningScene());
    const KivGame* game = scene ? scene->getGame() : nullptr;
    dodge_->look(frame, game);
    if (dodge_->shipGone()) {
        // The ship is gone (hit): a person lets go, and plays the revived ship afresh.
        if (holding_) release();
        holding_ = false;
        dodge_->reset();
        return;
    }
    // A moment to get ready at the start of a game, as the wanderer has.
    if (frame < nextChange_) return;
    const DodgePlayer::Input want = dodge_->decide(frame);
    const bool wantHold = want != DodgePlayer::Input::Stop;
    const bool wantLeft = want == DodgePlayer::Input::Left;
    if (wantHold == holding_ && (!holding_ || wantLeft == left_)) return;
    if (!wantHold) {
        release();
        holding_ = false;
        return;
    }
    if (!holding_) {
        keys_ = range(0, 4) == 0; // now and then the arrow keys instead of a finger
        left_ = wantLeft;
        press(left_, true);
        holding_ = true;
        return;
    }
    // Turning round: a finger slides across the middle; on the keys the held arrow is let go
    // and the other one pressed.
    if (keys_) release();
    left_ = wantLeft;
    press(left_, keys_);
}

} // namespace Kiv::Run

// KivAbilityRockets: the four-rocket run.
//
// Random draws, in order: at the start of a run one per rocket for its launch delay; then at
// each launch one for its top speed.
#include "boss/KivAbilityRockets.h"

namespace Volley = Kiv::RocketVolley;

bool KivAbilityRockets::init(KivHero* h) {
    if (!orb::Node::init()) return false;
    hero = h;
    volley.build(*this, kVolley);
    return true;
}

void KivAbilityRockets::run() {
    volley.reset(*this);
    volley.schedule(*this, kVolley, [this](std::size_t i) {
        Volley::launchHoming(*this, volley[i], kVolley, kHoming);
    });
    scheduleUpdate();
}

void KivAbilityRockets::update(float dt) {
    if (volley.allDone()) {
        unscheduleUpdate();
        endAbility();
        return;
    }
    volley.steer(*this, kHoming, dt);
}

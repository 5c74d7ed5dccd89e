// KivAbilityAim: placeholder until the attack is built; it runs nothing, never hits and ends
// 0.4 s after each run (see KivAbilityPlaceholder).
#pragma once

#include "boss/KivAbility.h"

class KivAbilityAim : public KivAbilityPlaceholder {
public:
    // Allocates and initialises the ability for `hero`; null when init fails.
    static orb::RefPtr<KivAbilityAim> createAbility(KivHero* hero) {
        return Kiv::Detail::createAbility<KivAbilityAim>(hero);
    }
};

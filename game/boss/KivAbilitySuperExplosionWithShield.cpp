// KivAbilitySuperExplosionWithShield: placeholder; the attack itself is not built yet.
#include "boss/KivAbilitySuperExplosionWithShield.h"

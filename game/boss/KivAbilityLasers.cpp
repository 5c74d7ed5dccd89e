// KivAbilityLasers: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityLasers.h"

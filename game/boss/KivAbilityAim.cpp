// KivAbilityAim: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityAim.h"

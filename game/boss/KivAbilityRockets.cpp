// KivAbilityRockets: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityRockets.h"

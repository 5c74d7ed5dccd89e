// KivAbilityPopcorn: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityPopcorn.h"

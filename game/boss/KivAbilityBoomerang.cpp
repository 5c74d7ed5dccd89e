// KivAbilityBoomerang: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityBoomerang.h"

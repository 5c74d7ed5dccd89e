// KivAbilitySpiral: placeholder; the attack itself is not built yet.
#include "boss/KivAbilitySpiral.h"

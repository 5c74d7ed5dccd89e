// KivAbilityPortalRockets: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityPortalRockets.h"

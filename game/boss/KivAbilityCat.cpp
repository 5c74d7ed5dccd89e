// KivAbilityCat: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityCat.h"

// KivAbilityPony: placeholder; the attack itself is not built yet.
#include "boss/KivAbilityPony.h"

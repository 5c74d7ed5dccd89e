// SDL key codes to the engine's KeyCode. Internal to engine/platform (and its tests).
//
// Escape and Android's AC_BACK are the back key; keys the engine has no name for are Other.
#pragma once

#include "scene/Event.h"

#include <cstdint>

namespace orb {

// `sdlKeycode` is an SDL_Keycode (SDLK_*).
KeyCode keyCodeFromSdl(int32_t sdlKeycode);

} // namespace orb

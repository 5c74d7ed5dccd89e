/*
 * Hands text to SDL's clipboard after checking that the video subsystem is up; both failures log a
 * line and return false.
 */
#include "platform/Clipboard.h"

#include "base/Log.h"

#include <SDL.h>

namespace orb {

bool setClipboardText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        ORB_LOGI("PLATFORM", "no clipboard without a window; text not copied");
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        ORB_LOGW("PLATFORM", "clipboard: %s", SDL_GetError());
        return false;
    }
    return true;
}

} // namespace orb

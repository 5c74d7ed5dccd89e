#include "platform/Clipboard.h"

#include "base/Log.h"

#include <SDL.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace orb {

#ifdef __EMSCRIPTEN__
namespace {

// 1: handed over (the page's Module.onCopied hears of a finished copy), 0: no way to share.
// clang-format off
EM_JS(int, browserShare, (const char* utf8, int sheet), {
    var text = UTF8ToString(utf8);
    var copied = function() {
        if (Module['onCopied']) Module['onCopied']();
    };
    var copy = function() {
        if (!navigator.clipboard || !navigator.clipboard.writeText) return false;
        navigator.clipboard.writeText(text).then(
            copied, function(e) { console.warn('PLATFORM: clipboard: ' + e); });
        return true;
    };
    if (sheet && navigator.share) {
        // A dismissed sheet is no failure; a refused one falls back to the clipboard.
        navigator.share({text : text}).catch(function(e) {
            if (e && e.name !== 'AbortError') copy();
        });
        return 1;
    }
    return copy() ? 1 : 0;
});
// clang-format on

} // namespace
#endif

bool setClipboardText(const std::string& text) {
#ifdef __EMSCRIPTEN__
    if (browserShare(text.c_str(), 0) == 0) {
        ORB_LOGW("PLATFORM", "this page has no clipboard; text not copied");
        return false;
    }
    return true;
#else
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        ORB_LOGI("PLATFORM", "no clipboard without a window; text not copied");
        return false;
    }
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        ORB_LOGW("PLATFORM", "clipboard: %s", SDL_GetError());
        return false;
    }
    return true;
#endif
}

bool shareText(const std::string& text) {
#ifdef __EMSCRIPTEN__
    if (browserShare(text.c_str(), 1) == 0) {
        ORB_LOGW("PLATFORM", "this page can neither share nor copy; text not shared");
        return false;
    }
    return true;
#else
    return setClipboardText(text);
#endif
}

} // namespace orb

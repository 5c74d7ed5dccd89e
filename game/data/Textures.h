// Kiv::Textures: every single-image texture of the game by a small number, loaded into the
// engine's texture cache once (during the intro) and handed out from there.
//
// The registry owns only number -> path pairs; the engine's cache owns the textures. Paths
// are relative and resolve through the engine's search paths ("images", "db"). A missing
// image is the cache's matter (one log line, no texture). Skeleton atlases are not here.
// Main thread only; filled once, never emptied.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace orb {
class Texture;
}

namespace Kiv {

class Textures {
public:
    // Registry numbers (fixed; 20 is unused).
    enum class ID : int {
        Aim = 0,
        Uly = 1,
        Popcorn = 2,
        Explosion = 3,
        Drel = 4,
        Laser1 = 5,
        Laser2 = 6,
        Laser3 = 7,
        Circle = 8,
        Egg = 9,
        Bullet = 10,
        Ms1 = 11,
        LogoNameGame = 12,
        LogoMainNew = 13,
        BtnPlay = 14,
        BtnAch = 15,
        BtnCrown = 16,
        BtnShare = 17,
        BtnSoundOn = 18,
        BtnSoundOff = 19,
        BtnRepeat = 21,
        Star = 22,
        Slow = 23,
        Heart = 24,
        PsLine = 25,
        PsSq = 26,
        PsTriangle32 = 27,
        Skull = 28,
        PsStar = 29,
        BtnSettings = 30, // the settings button of the main menu
        HeartEmpty = 31,  // the outline drawn in an empty star slot of the HUD
    };

    // Creates the registry on first call, fills it and loads every image (synchronously).
    static void initAndPreload();
    // The cached texture of `id`; null before initAndPreload(), for a failed image, or for
    // an id outside the registry (which is then entered with an empty path).
    static orb::Texture* get(ID id);
    // The registry itself (null before initAndPreload()).
    static Textures* getInstance() { return _instance.get(); }

    // Enters every row of the registry.
    void initMap();
    // Adds the pair unless `id` is already present (an existing entry stays).
    void pushTextureInMap(ID id, const std::string& path);
    // Loads every entry's image into the engine's texture cache, in number order.
    void preload();
    // Path of `id` ("" when absent).
    std::string pathOf(ID id) const;
    const std::map<ID, std::string>& entries() const { return map_; }

private:
    static std::unique_ptr<Textures> _instance;
    std::map<ID, std::string> map_;
};

} // namespace Kiv

// Kiv::Textures: the number -> path table and its one-time preload into the engine's cache.
//
// The cache decodes a path once and returns the same object afterwards, so a second preload
// costs only lookups. Main thread only.
#include "data/Textures.h"

#include "render/Texture.h"

namespace Kiv {

std::unique_ptr<Textures> Textures::_instance;

void Textures::initAndPreload() {
    if (!_instance) _instance = std::make_unique<Textures>();
    _instance->initMap();
    _instance->preload();
}

orb::Texture* Textures::get(ID id) {
    if (!_instance) return nullptr;
    // operator[] enters an unknown id with an empty path, which finds no texture.
    const std::string& path = _instance->map_[id];
    if (path.empty()) return nullptr;
    return orb::TextureCache::getInstance()->getTextureForKey(path);
}

void Textures::initMap() {
    static const std::pair<ID, const char*> kRows[] = {
        {ID::Aim, "abilities/aim.png"},
        {ID::Uly, "abilities/uly.png"},
        {ID::Popcorn, "abilities/popcorn.png"},
        {ID::Explosion, "abilities/explosion.png"},
        {ID::Drel, "abilities/drel.png"},
        {ID::Laser1, "abilities/laser_1.png"},
        {ID::Laser2, "abilities/laser_2.png"},
        {ID::Laser3, "abilities/laser_3.png"},
        {ID::Circle, "circle.png"},
        {ID::Egg, "egg.png"},
        {ID::Bullet, "bullet.png"},
        {ID::Ms1, "ms_1.png"},
        {ID::LogoNameGame, "ds/logo_name_game.png"},
        {ID::LogoMainNew, "ds/logo_main_new.png"},
        {ID::BtnPlay, "ds/btn_play.png"},
        {ID::BtnAch, "ds/btn_ach.png"},
        {ID::BtnCrown, "ds/btn_crown.png"},
        {ID::BtnShare, "ds/btn_share.png"},
        {ID::BtnSoundOn, "ds/btn_sound_on.png"},
        {ID::BtnSoundOff, "ds/btn_sound_off.png"},
        {ID::BtnRepeat, "ds/btn_repeat.png"},
        {ID::Star, "sp/star.png"},
        {ID::Slow, "sp/slow.png"},
        {ID::Heart, "sp/heart.png"},
        {ID::PsLine, "ps_line.png"},
        {ID::PsSq, "ps_sq.png"},
        {ID::PsTriangle32, "ps_triangle_32.png"},
        {ID::Skull, "skull.png"},
        {ID::PsStar, "ps_star.png"},
        {ID::BtnSettings, "ds/btn_settings.png"},
        {ID::HeartEmpty, "sp/heart_empty.png"},
    };
    for (const auto& [id, path] : kRows)
        pushTextureInMap(id, path);
}

void Textures::pushTextureInMap(ID id, const std::string& path) { map_.try_emplace(id, path); }

void Textures::preload() {
    orb::TextureCache* cache = orb::TextureCache::getInstance();
    for (const auto& [id, path] : map_) {
        if (!path.empty()) cache->addImage(path);
    }
}

std::string Textures::pathOf(ID id) const {
    const auto it = map_.find(id);
    return it == map_.end() ? std::string() : it->second;
}

} // namespace Kiv

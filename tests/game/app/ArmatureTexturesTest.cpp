// Every armature the game builds is drawn far smaller than its art, so every slot texture of
// each one is smoothed: a mipmap chain, trilinear minification (9987), linear magnification
// (9729) and clamped edges (33071). One check walks the trees of a game (ship, boss, the ten
// attacks, explosions, stars) and of the main menu while its flights pass.
#include "app/KivIntro.h"
#include "app/KivMenuMain.h"
#include "game/GameFixture.h"

#include "render/Sprite.h"
#include "render/Texture.h"
#include "skeleton/ArmatureDisplay.h"

#include <set>
#include <string>

namespace gametest {
namespace {

class ArmatureTexturesTest : public GameTest {
protected:
    // Checks every armature under `node`; `seen` collects each slot texture's file.
    void checkTree(const orb::Node* node, const std::string& where) {
        if (const auto* a = dynamic_cast<const orb::skeleton::ArmatureDisplay*>(node)) {
            ++armatures;
            for (orb::skeleton::Slot* slot : a->getArmature()->getSlots()) {
                for (const orb::Sprite* sprite : slot->getDisplayList()) {
                    const orb::Texture* t = sprite ? sprite->getTexture() : nullptr;
                    if (!t) continue;
                    seen.insert(t->getPath());
                    EXPECT_TRUE(t->hasMipmaps()) << where << ": " << t->getPath();
                    EXPECT_EQ(t->getTexParameters(), kSmoothed) << where << ": " << t->getPath();
                }
            }
        }
        for (const orb::Node* child : node->getChildren())
            if (child) checkTree(child, where);
    }

    static constexpr orb::TexParams kSmoothed{9987, 9729, 33071, 33071};
    int armatures = 0;
    std::set<std::string> seen;
};

// Atlas images are shared through the texture cache, so one builder that smooths would hide
// another of the same atlas that does not: each scene starts from an empty cache, and within a
// scene each atlas has one builder.
TEST_F(ArmatureTexturesTest, EverySlotTextureOfEveryArmatureIsSmoothed) {
    KivIntro::initAll(); // what the intro loads before the first menu
    orb::TextureCache::getInstance()->removeAllTextures();
    auto menu = KivMenuMain::createScene(setup);
    ASSERT_TRUE(menu);
    orb::Director::getInstance()->runWithScene(menu.get());
    // Flights start every 10 s and last 5 s: six looks over 50 s see every one of five.
    for (int i = 0; i < 6; ++i) {
        orb::stepSeconds(i == 0 ? 0.1 : 10.0);
        checkTree(orb::Director::getInstance()->getRunningScene(), "menu");
    }
    EXPECT_GE(armatures, 5) << "the menu's flights were checked";

    orb::TextureCache::getInstance()->removeAllTextures();
    seen.clear();
    auto game = KivGameScene::createScene(setup);
    ASSERT_TRUE(game);
    orb::Director::getInstance()->replaceScene(game.get());
    menu = nullptr;
    for (int i = 0; i < 4; ++i) {
        orb::stepFrames(30);
        checkTree(orb::Director::getInstance()->getRunningScene(), "game");
    }
    for (const char* atlas : {"ship_2/", "boss_new/", "heart/", "boom_3/", "rocket_2/", "rocket_3/",
                              "rocket_4/", "portal/", "cat/", "pony/", "bee/", "paw/"}) {
        bool found = false;
        for (const std::string& path : seen)
            found = found || path.find(atlas) != std::string::npos;
        EXPECT_TRUE(found) << "no armature of " << atlas << " was checked in a game";
    }
}

} // namespace
} // namespace gametest

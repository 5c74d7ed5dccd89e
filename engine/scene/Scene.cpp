#include "scene/Scene.h"

#include "scene/Director.h"

namespace orb {

RefPtr<Scene> Scene::create() { return createWithInit<Scene>(); }
bool Scene::init() {
    if (!Node::init()) return false;
    // Before anything of the new scene reads the visible area: it is laid out for the window as
    // it is now, not for the shape the previous scene kept.
    Director::getInstance()->onSceneMade();
    setAnchorPoint({0, 0});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

RefPtr<Layer> Layer::create() { return createWithInit<Layer>(); }
bool Layer::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0, 0});
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

} // namespace orb

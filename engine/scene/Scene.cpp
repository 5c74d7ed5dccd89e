/*
 * Sizes scenes and layers to the window size the Director reports during init; nothing here
 * updates that size afterwards.
 */
#include "scene/Scene.h"

#include "scene/Director.h"

namespace orb {

RefPtr<Scene> Scene::create() { return createWithInit<Scene>(); }
bool Scene::init() {
    if (!Node::init()) return false;
    // With y up, a zero anchor puts the lower-left corner at the node's position.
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

// Kiv::sceneWithLayer: a screen of the game is a scene holding its one layer (the menu, the intro,
// the game); made here once for all of them.
#pragma once

#include "base/Ref.h"
#include "scene/Scene.h"

namespace Kiv {

// A new scene, then a new `Layer` (its `create()`) as its only child; null when either could
// not be made.
template <class Layer> orb::RefPtr<orb::Scene> sceneWithLayer() {
    auto scene = orb::Scene::create();
    auto layer = Layer::create();
    if (!scene || !layer) return nullptr;
    scene->addChild(layer.get());
    return scene;
}

} // namespace Kiv

// Kiv::sceneWithLayer: a screen of the game is a scene holding its one layer (the menu, the intro,
// the game); made here once for all of them.
#pragma once

#include "base/Ref.h"
#include "scene/Scene.h"

#include <utility>

namespace Kiv {

// A new scene, then a new `Layer` (its `create(args...)`) as its only child; null when either
// could not be made.
template <class Layer, class... Args> orb::RefPtr<orb::Scene> sceneWithLayer(Args&&... args) {
    auto scene = orb::Scene::create();
    auto layer = Layer::create(std::forward<Args>(args)...);
    if (!scene || !layer) return nullptr;
    scene->addChild(layer.get());
    return scene;
}

} // namespace Kiv

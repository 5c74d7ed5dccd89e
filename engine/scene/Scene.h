// Scene (the root of a tree the Director runs) and Layer (a full-screen container node).
//
// Both take the design size as content size and anchor (0,0), so children are placed in
// design coordinates. Neither owns anything beyond its children. A scene's screens lay
// themselves out again when the view changes shape (Director::kViewChangedEvent).
#pragma once

#include "scene/Node.h"

#include <functional>

namespace orb {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;

    // Nothing of this scene can change before the player's next input (a still picture): a
    // window then neither steps nor draws, and sleeps until input. Asked between steps;
    // `restsWhen` answers (unset: never).
    bool isResting() const { return restsWhen && restsWhen(); }
    std::function<bool()> restsWhen;
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    bool init() override;
};

} // namespace orb

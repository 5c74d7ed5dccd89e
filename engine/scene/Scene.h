// Scene (the root of a tree the Director runs) and Layer (a full-screen container node).
//
// Both take the design size as content size and anchor (0,0), so children are placed in
// design coordinates. Neither owns anything beyond its children. A scene's screens lay
// themselves out again when the view changes shape (Director::kViewChangedEvent).
#pragma once

#include "scene/Node.h"

namespace orb {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    bool init() override;
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    bool init() override;
};

} // namespace orb

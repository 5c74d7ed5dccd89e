// Scene (the root of a tree the Director runs) and Layer (a full-screen container node).
//
// Both take the design size as content size and anchor (0,0), so children are placed in
// design coordinates. Neither owns anything beyond its children. Making a scene tells the
// Director (onSceneMade): in a window the view is fitted afresh, and the scene keeps that
// visible area while it runs; make a scene only to run it.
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

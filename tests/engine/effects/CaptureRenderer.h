// A headless renderer that keeps a copy of every batch it is asked to draw, so effect tests can
// look at the exact vertices a node produced.
#pragma once

#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Node.h"

#include <vector>

class CaptureRenderer final : public orb::Renderer {
public:
    struct Drawn {
        orb::Texture* texture;
        orb::BlendFunc blend;
        std::vector<orb::Vertex> vertices;
        std::vector<uint16_t> indices;
    };
    std::vector<Drawn> batches;

    const char* backendName() const override { return "capture"; }
    bool isHeadless() const override { return true; }

    // One frame drawing `node` alone with the identity parent transform.
    void drawNode(orb::Node* node) {
        batches.clear();
        setProjection({});
        beginFrame();
        node->visit(this, orb::Affine::identity(), 255, orb::Color3B::WHITE);
        endFrame();
    }

protected:
    void backendBeginFrame(const orb::ViewProjection&, const orb::Color4F&) override {}
    void backendDraw(const Batch& b) override {
        batches.push_back({b.texture,
                           b.blend,
                           {b.vertices, b.vertices + b.vertexCount},
                           {b.indices, b.indices + b.indexCount}});
    }
};

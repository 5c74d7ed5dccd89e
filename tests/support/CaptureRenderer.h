// A headless renderer that keeps a copy of every batch of the last frame instead of drawing it,
// so tests can look at the exact vertices, indices, textures and blend modes a node produced.
// Header-only (users link orb_render already). Main thread only.
#pragma once

#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Node.h"

#include <cstdint>
#include <vector>

namespace orbtest {

class CaptureRenderer final : public orb::Renderer {
public:
    struct Drawn {
        orb::Texture* texture; // the first of `textures`
        std::vector<orb::Texture*> textures;
        orb::BlendFunc blend;
        std::vector<orb::Vertex> vertices;
        std::vector<uint16_t> indices;
    };
    // The batches of the frame begun last.
    std::vector<Drawn> batches;

    const char* backendName() const override { return "capture"; }
    bool isHeadless() const override { return true; }

    // One frame drawing `node` alone with the identity parent transform.
    void drawNode(orb::Node* node) {
        setProjection({});
        beginFrame();
        node->visit(this, orb::Affine::identity(), 255, orb::Color3B::WHITE);
        endFrame();
    }

protected:
    void backendBeginFrame(const orb::ViewProjection&, const orb::Color4F&) override {
        batches.clear();
    }
    void backendDraw(const Batch& b) override {
        batches.push_back({b.texture,
                           {b.textures, b.textures + b.textureCount},
                           b.blend,
                           {b.vertices, b.vertices + b.vertexCount},
                           {b.indices, b.indices + b.indexCount}});
    }
};

} // namespace orbtest

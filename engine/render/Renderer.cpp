// Renderer base: queueing, batching by blend (up to eight textures per batch, and any untextured
// geometry), per-frame
// counters; and the counting (headless) backend.
//
// Only one batch is open at a time: it lives in `vertices_` / `slots_` / `indices_` and is
// handed to the backend the moment the blend changes or its textures are full, so draw order is
// exactly submission order. The buffers are cleared, never shrunk, so steady frames do not
// allocate. No GL here.
#include "render/Renderer.h"

#include "base/Log.h"
#include "base/ProgrammingError.h"
#include "render/Texture.h"
#include "scene/Director.h"
#include "scene/Scene.h"

#include <algorithm>

namespace orb {

Renderer::Renderer() {
    vertices_.resize(4096);
    slots_.resize(4096);
    indices_.resize(6144);
    // tl, bl, tr / tr, bl, br of every quad a batch can hold, from vertex 0.
    quadPattern_.resize(kMaxBatchVertices / 4 * 6);
    for (size_t q = 0; q < kMaxBatchVertices / 4; ++q) {
        const auto v = static_cast<uint16_t>(q * 4);
        const uint16_t corners[6] = {0, 1, 2, 2, 1, 3};
        for (size_t k = 0; k < 6; ++k)
            quadPattern_[q * 6 + k] = uint16_t(v + corners[k]);
    }
}

void Renderer::reserveBatch(size_t vertexCount, size_t indexCount) {
    // The buffers only ever grow (to the largest batch seen), so a steady frame neither
    // allocates nor initialises what it is about to overwrite.
    const size_t v = vertexCount_ + vertexCount, i = indexCount_ + indexCount;
    if (v > vertices_.size()) {
        vertices_.resize(std::max(v, vertices_.size() * 2));
        slots_.resize(vertices_.size());
    }
    if (i > indices_.size()) indices_.resize(std::max(i, indices_.size() * 2));
}

// Geometry still queued is dropped, not drawn: the derived backend is already destroyed here. Only
// the references taken in ensureBatch must be given back.
Renderer::~Renderer() { releaseBatchTextures(); }

void Renderer::releaseBatchTextures() {
    for (size_t i = 0; i < batchTextureCount_; ++i) {
        if (batchTextures_[i]) batchTextures_[i]->release();
        // Nulling the entry matters beyond tidiness: closeBatch reads entry 0 for
        // `Batch::texture`, which must be null when a batch holds only untextured geometry.
        batchTextures_[i] = nullptr;
    }
    batchTextureCount_ = 0;
    batchUntextured_ = false;
}

// Takes effect at the next beginFrame, the only place a projection is passed to the backend.
void Renderer::setProjection(const ViewProjection& p) {
    projection_ = p;
    directorProjection_ = false;
}

// Only flips the flag; `projection_` keeps the overriding values until beginFrame recomputes them.
void Renderer::useDirectorProjection() { directorProjection_ = true; }

void Renderer::setSurface(const RenderSurface& surface) { surface_ = surface; }

void Renderer::beginFrame(const Color4F& clear) {
    // Whatever was queued outside a frame is dropped: the clear would hide it anyway.
    vertexCount_ = 0;
    indexCount_ = 0;
    releaseBatchTextures();
    batchOpen_ = false;
    frame_ = {};
    if (directorProjection_) {
        const Director* d = Director::getInstance();
        const Size frame = d->getFrameSize();
        const Size design = d->getDesignResolutionSize();
        const float sx = d->getFrameScaleX() > 0 ? d->getFrameScaleX() : 1.0f;
        const float sy = d->getFrameScaleY() > 0 ? d->getFrameScaleY() : 1.0f;
        // The scaled design area is centred on the view (cropped by the no-border policy); the
        // view is the Director's frame, placed on the surface.
        projection_.framebuffer = surface_ ? surface_->sizePx : frame;
        projection_.viewport = surface_ ? surface_->viewPx : Rect(0, 0, frame.width, frame.height);
        projection_.barColor = surface_ ? surface_->barColor : Color4F{0, 0, 0, 1};
        projection_.scaleX = sx;
        projection_.scaleY = sy;
        projection_.origin = {design.width / 2 - frame.width / (2 * sx),
                              design.height / 2 - frame.height / (2 * sy)};
    }
    backendBeginFrame(projection_, clear);
}

// The last batch must close before the counters are copied, or its draw call would be missing from
// `last_`.
void Renderer::endFrame() {
    closeBatch();
    backendEndFrame();
    last_ = frame_;
    ++frameCount_;
}

void Renderer::flush() { closeBatch(); }

void drawFrame(Renderer& renderer, const Color4F& clear) {
    renderer.beginFrame(clear);
    // Without a running scene the frame still begins and ends, so the clear happens and the frame
    // count advances.
    if (Scene* s = Director::getInstance()->getRunningScene())
        s->visit(&renderer, Affine::identity(), 255, Color3B::WHITE);
    renderer.endFrame();
}

uint8_t Renderer::ensureBatch(Texture* texture, const BlendFunc& blend, size_t vertexCount) {
    size_t slot = 0;
    if (batchOpen_) {
        while (texture && slot < batchTextureCount_ && batchTextures_[slot] != texture)
            ++slot;
        const bool full = slot == kMaxBatchTextures;
        if (full || !(blend == batchBlend_) || vertexCount_ + vertexCount > kMaxBatchVertices) {
            closeBatch();
            slot = 0;
        }
    }
    if (!batchOpen_) {
        batchOpen_ = true;
        batchBlend_ = blend;
    }
    if (!texture) {
        batchUntextured_ = true;
        return kUntexturedSlot;
    }
    if (slot == batchTextureCount_) {
        batchTextures_[slot] = texture;
        texture->retain();
        ++batchTextureCount_;
    }
    return static_cast<uint8_t>(slot);
}

void Renderer::closeBatch() {
    if (!batchOpen_) return;
    if (indexCount_ > 0) {
        Batch b;
        b.texture = batchTextures_[0];
        b.textures = batchTextures_.data();
        b.textureCount = batchTextureCount_;
        b.untextured = batchUntextured_;
        b.blend = batchBlend_;
        b.vertices = vertices_.data();
        b.slots = slots_.data();
        b.vertexCount = vertexCount_;
        b.indices = indices_.data();
        b.indexCount = indexCount_;
        backendDraw(b);
        ++frame_.drawCalls;
    }
    vertexCount_ = 0;
    indexCount_ = 0;
    releaseBatchTextures();
    batchOpen_ = false;
}

Quad* Renderer::allocQuads(Texture* texture, const BlendFunc& blend, size_t count) {
    ORB_ASSERT(count * 4 <= kMaxBatchVertices, "split large quad runs");
    if (count == 0 || count * 4 > kMaxBatchVertices) return nullptr;
    const uint8_t slot = ensureBatch(texture, blend, count * 4);
    reserveBatch(count * 4, count * 6);
    const size_t base = vertexCount_;
    uint8_t* slots = slots_.data() + base;
    // Most runs are one sprite: four stores beat a call to memset.
    if (count == 1)
        slots[0] = slots[1] = slots[2] = slots[3] = slot;
    else
        std::fill_n(slots, count * 4, slot);
    uint16_t* idx = indices_.data() + indexCount_;
    const uint16_t* pattern = quadPattern_.data();
    const auto b = static_cast<uint16_t>(base);
    for (size_t i = 0; i < count * 6; ++i)
        idx[i] = uint16_t(b + pattern[i]);
    vertexCount_ += count * 4;
    indexCount_ += count * 6;
    frame_.quads += uint32_t(count);
    frame_.triangles += uint32_t(count * 2);
    frame_.vertices += uint32_t(count * 4);
    static_assert(sizeof(Quad) == 4 * sizeof(Vertex), "a quad is four packed vertices");
    return reinterpret_cast<Quad*>(vertices_.data() + base);
}

Renderer::TriangleSpan Renderer::allocTriangles(Texture* texture, const BlendFunc& blend,
                                                size_t vertexCount, size_t indexCount) {
    ORB_ASSERT(vertexCount <= kMaxBatchVertices && indexCount % 3 == 0, "a whole mesh that fits");
    if (vertexCount == 0 || indexCount < 3 || vertexCount > kMaxBatchVertices) return {};
    const uint8_t slot = ensureBatch(texture, blend, vertexCount);
    reserveBatch(vertexCount, indexCount);
    TriangleSpan span{vertices_.data() + vertexCount_, indices_.data() + indexCount_,
                      static_cast<uint16_t>(vertexCount_)};
    std::fill_n(slots_.data() + vertexCount_, vertexCount, slot);
    vertexCount_ += vertexCount;
    indexCount_ += indexCount;
    frame_.triangles += uint32_t(indexCount / 3);
    frame_.vertices += uint32_t(vertexCount);
    return span;
}

void Renderer::addQuads(Texture* texture, const BlendFunc& blend, const Quad* quads, size_t count) {
    // 65535 / 4 gives 16383 quads per chunk, so allocQuads never refuses one. A run of 20000
    // splits into 16383 and 3617, and the second chunk starts a new batch.
    constexpr size_t kChunk = kMaxBatchVertices / 4;
    while (count > 0) {
        const size_t n = count < kChunk ? count : kChunk;
        Quad* dst = allocQuads(texture, blend, n);
        for (size_t i = 0; i < n; ++i)
            dst[i] = quads[i];
        quads += n;
        count -= n;
    }
}

void Renderer::addTriangles(Texture* texture, const BlendFunc& blend, const Vertex* vertices,
                            size_t vertexCount, const uint16_t* indices, size_t indexCount) {
    if (vertexCount == 0 || indexCount < 3) return;
    if (vertexCount > kMaxBatchVertices) {
        ORB_LOGW("RENDER", "dropped a triangle mesh of %zu vertices (limit %zu)", vertexCount,
                 kMaxBatchVertices);
        return;
    }
    const size_t whole = indexCount - indexCount % 3;
    for (size_t i = 0; i < whole; ++i) {
        if (indices[i] >= vertexCount) {
            // The GPU would read past the mesh: drop it rather than draw garbage.
            ORB_LOGW("RENDER", "dropped a triangle mesh with index %u of %zu vertices",
                     unsigned(indices[i]), vertexCount);
            return;
        }
    }
    const TriangleSpan span = allocTriangles(texture, blend, vertexCount, whole);
    std::copy_n(vertices, vertexCount, span.vertices);
    for (size_t i = 0; i < whole; ++i)
        span.indices[i] = uint16_t(span.base + indices[i]);
}

// Default for backends without a framebuffer; the output vector is left untouched.
bool Renderer::readPixels(int, int, int, int, std::vector<uint8_t>&) { return false; }

namespace {

class CountingRenderer final : public Renderer {
public:
    const char* backendName() const override { return "counting"; }
    bool isHeadless() const override { return true; }

protected:
    void backendBeginFrame(const ViewProjection&, const Color4F&) override {}
    // Nothing to do here, as closeBatch counts the draw call itself after this returns.
    void backendDraw(const Batch&) override {}
};

} // namespace

std::unique_ptr<Renderer> createCountingRenderer() { return std::make_unique<CountingRenderer>(); }

} // namespace orb

// Renderer: the command queue every drawing node writes into, and its two backends.
//
// Nodes hand over quads or indexed triangles in world (design) space, each with a texture (null:
// untextured: vertex colour only) and a blend function. Consecutive commands with the same blend
// join one batch, textured or not: a batch carries up to `kMaxBatchTextures` textures and each
// vertex its slot among them (or `kUntexturedSlot`). A blend change, a texture that would not
// fit, an explicit flush, a full batch (65535 vertices) or the end of the frame closes it, and
// each closed batch is one draw call. Draw order is never changed. The base class does
// all queueing, batching and counting; a backend only clears and draws closed batches, so the
// counting (headless) backend reports exactly the draw calls the GL one would make. Vertex
// colours are premultiplied by the node (rgb * a).
// Projection: design space maps onto the framebuffer with the Director's no-border mapping
// (read at beginFrame) unless `setProjection` overrides it. Frames: `drawFrame` is the one place
// the running scene is drawn (beginFrame, the scene's visit, endFrame); the platform loop calls it
// once after the steps it ran, tests after stepping the Director. Main thread only; buffers keep
// their capacity, so a steady frame does not allocate.
#pragma once

#include "base/Math.h"
#include "render/BlendFunc.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orb {

class Texture;

// One vertex: position in design space, premultiplied colour, texture coordinate (0,0 = the
// texture's top-left texel row, v grows downwards).
struct Vertex {
    Vec2 pos;
    Color4B color;
    Vec2 uv;
};

// A textured rectangle (any four corners). Drawn as triangles (tl, bl, tr) and (tr, bl, br).
struct Quad {
    Vertex tl, bl, tr, br;
};

// Per-frame counters.
struct RenderStats {
    uint32_t drawCalls = 0; // closed batches
    uint32_t quads = 0;     // quads queued
    uint32_t triangles = 0; // triangles queued (quads count two)
    uint32_t vertices = 0;  // vertices queued
};

// Design-space rectangle mapped onto the framebuffer: `origin` (design point) lands on the
// view's bottom-left pixel corner; `scaleX` / `scaleY` are pixels per design point. The scene is
// drawn inside `viewport` (pixels, origin bottom-left; empty: the whole framebuffer), and the
// framebuffer outside it is cleared to `barColor`.
struct ViewProjection {
    Size framebuffer{360, 640};
    Vec2 origin;
    float scaleX = 1, scaleY = 1;
    Rect viewport{};
    Color4F barColor{0, 0, 0, 1};
};

// The drawable a platform renders to: `sizePx` big, the scene drawn into `viewPx` (origin
// bottom-left), the rest cleared to `barColor`.
struct RenderSurface {
    Size sizePx;
    Rect viewPx;
    Color4F barColor{0, 0, 0, 1};
};

class Renderer {
public:
    static constexpr size_t kMaxBatchVertices = 65535;
    // Textures one batch may carry: the texture units GL ES guarantees a fragment shader.
    static constexpr size_t kMaxBatchTextures = 8;
    // The slot of untextured vertices.
    static constexpr uint8_t kUntexturedSlot = 255;

    virtual ~Renderer();

    // Backend name: "gl" or "counting".
    virtual const char* backendName() const = 0;
    // True when draws are only counted (no GL).
    virtual bool isHeadless() const = 0;

    // --- frame -----------------------------------------------------------------------------
    // Starts a frame: counters of the previous frame move to `getLastFrameStats`, the projection
    // is refreshed and the framebuffer cleared to `clear` (premultiplied).
    void beginFrame(const Color4F& clear = Color4F{0, 0, 0, 1});
    // Draws everything queued and closes the frame (presenting is the platform's job).
    void endFrame();
    // Closes the current batch and draws it now.
    void flush();
    // Waits until everything drawn so far has been executed (GL: glFinish). Surfaces that are
    // never presented call it after each frame, or the driver's queued work piles up unbounded.
    virtual void finish() {}

    // --- commands --------------------------------------------------------------------------
    void addQuads(Texture* texture, const BlendFunc& blend, const Quad* quads, size_t count);
    void addQuad(Texture* texture, const BlendFunc& blend, const Quad& quad) {
        addQuads(texture, blend, &quad, 1);
    }
    // Indexed triangles; indices refer to `vertices` (0-based), three per triangle.
    void addTriangles(Texture* texture, const BlendFunc& blend, const Vertex* vertices,
                      size_t vertexCount, const uint16_t* indices, size_t indexCount);
    // Reserves `count` quads in the current batch and returns them for the caller to fill
    // (avoids a copy for particles and glyphs). Valid until the next renderer call.
    Quad* allocQuads(Texture* texture, const BlendFunc& blend, size_t count);
    // Room for a mesh in the current batch, for a caller that builds its indices itself and
    // knows them valid (they are not checked): `vertexCount` vertices to fill and `indexCount`
    // (a multiple of three) indices, each written as `base` + the vertex's number in the mesh.
    // All null when the mesh is empty or larger than a batch. Valid until the next renderer call.
    struct TriangleSpan {
        Vertex* vertices = nullptr;
        uint16_t* indices = nullptr;
        uint16_t base = 0;
    };
    TriangleSpan allocTriangles(Texture* texture, const BlendFunc& blend, size_t vertexCount,
                                size_t indexCount);

    // --- counters --------------------------------------------------------------------------
    // Counters since beginFrame (draw calls count closed batches only).
    const RenderStats& getFrameStats() const { return frame_; }
    // Counters of the last finished frame.
    const RenderStats& getLastFrameStats() const { return last_; }
    // Frames ended so far.
    uint64_t getFrameCount() const { return frameCount_; }

    // --- projection and read-back ----------------------------------------------------------
    // The surface the Director's mapping draws into (the platform sets it at start and on every
    // resize). Until then the surface is the Director's frame, all view.
    void setSurface(const RenderSurface& surface);
    // Overrides the Director's mapping until `useDirectorProjection`.
    void setProjection(const ViewProjection& p);
    void useDirectorProjection();
    const ViewProjection& getProjection() const { return projection_; }
    // RGBA8 pixels of the framebuffer rectangle (pixel origin bottom-left), rows top row first.
    // Returns false in headless mode or on a GL error.
    virtual bool readPixels(int x, int y, int w, int h, std::vector<uint8_t>& rgbaTopDown);

protected:
    Renderer();

    struct Batch {
        Texture* texture = nullptr; // the first of `textures`, null when there are none
        // The batch's textures in first-use order, retained while queued.
        Texture* const* textures = nullptr;
        size_t textureCount = 0;
        bool untextured = false; // some vertices have no texture

        BlendFunc blend;
        const Vertex* vertices = nullptr;
        // Per vertex: its index into `textures`, or kUntexturedSlot.
        const uint8_t* slots = nullptr;
        size_t vertexCount = 0;
        const uint16_t* indices = nullptr;
        size_t indexCount = 0;
    };
    // Backend hooks.
    virtual void backendBeginFrame(const ViewProjection& p, const Color4F& clear) = 0;
    virtual void backendDraw(const Batch& batch) = 0;
    virtual void backendEndFrame() {}

private:
    // Opens or continues the batch for `vertexCount` more vertices; returns the texture's slot.
    uint8_t ensureBatch(Texture* texture, const BlendFunc& blend, size_t vertexCount);
    void closeBatch();
    void releaseBatchTextures();
    // Makes room for that many more vertices and indices in the open batch.
    void reserveBatch(size_t vertexCount, size_t indexCount);

    // The open batch is the first vertexCount_ / indexCount_ entries; the rest is kept room.
    std::vector<Vertex> vertices_;
    std::vector<uint8_t> slots_;
    std::vector<uint16_t> indices_;
    size_t vertexCount_ = 0;
    size_t indexCount_ = 0;
    // The indices of consecutive quads from vertex 0; a run of quads adds its first vertex.
    std::vector<uint16_t> quadPattern_;
    std::array<Texture*, kMaxBatchTextures> batchTextures_{}; // retained
    size_t batchTextureCount_ = 0;
    bool batchUntextured_ = false;
    BlendFunc batchBlend_;
    bool batchOpen_ = false;
    RenderStats frame_, last_;
    uint64_t frameCount_ = 0;
    ViewProjection projection_;
    bool directorProjection_ = true;
    std::optional<RenderSurface> surface_;
};

// Draws one frame of the Director's running scene into `renderer`: beginFrame(clear), the scene's
// visit, endFrame (an empty frame when no scene runs). The only way a scene gets drawn.
void drawFrame(Renderer& renderer, const Color4F& clear = Color4F{0, 0, 0, 1});

// The headless backend: batches and counts, draws nothing. Never fails.
std::unique_ptr<Renderer> createCountingRenderer();
// The GL ES 3.0 backend for the GL context current on this thread. Returns null (one log line)
// when the context is unusable (shader compile failure, missing entry points).
std::unique_ptr<Renderer> createGLRenderer();

} // namespace orb

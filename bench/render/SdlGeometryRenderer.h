// A Renderer backend that draws each closed batch with SDL's own 2-D renderer
// (SDL_RenderGeometryRaw, the indexed form of SDL_RenderGeometry): the yardstick the benchmark
// compares our GL backend with. Benchmark-only; SDL appears here because SDL's renderer is the
// thing being measured.
//
// Positions are mapped from design space to SDL's pixel space (y down) with the frame's
// projection; colours and texture coordinates are handed over in place (the vertex layout
// matches SDL's). Textures are uploaded once per pixel version. Main thread only.
#pragma once

#include "render/Renderer.h"
#include "render/Texture.h"

#include <SDL.h>

#include <unordered_map>
#include <vector>

namespace orb::bench {

class SdlGeometryRenderer final : public Renderer {
public:
    explicit SdlGeometryRenderer(SDL_Renderer* r) : sdl_(r) {}
    ~SdlGeometryRenderer() override {
        for (auto& [tex, st] : textures_)
            SDL_DestroyTexture(st.sdl);
    }
    const char* backendName() const override { return "sdl-geometry"; }
    bool isHeadless() const override { return false; }
    bool readPixels(int x, int y, int w, int h, std::vector<uint8_t>& out) override {
        int fbw = 0, fbh = 0;
        SDL_GetRendererOutputSize(sdl_, &fbw, &fbh);
        out.resize(static_cast<size_t>(w * h * 4));
        const SDL_Rect rect{x, fbh - y - h, w, h};
        return SDL_RenderReadPixels(sdl_, &rect, SDL_PIXELFORMAT_ABGR8888, out.data(), w * 4) == 0;
    }

protected:
    void backendBeginFrame(const ViewProjection& p, const Color4F& clear) override {
        proj_ = p;
        SDL_SetRenderDrawColor(sdl_, clampByte(clear.r * 255), clampByte(clear.g * 255),
                               clampByte(clear.b * 255), clampByte(clear.a * 255));
        SDL_RenderClear(sdl_);
    }
    void backendDraw(const Batch& b) override {
        xy_.resize(b.vertexCount * 2);
        const float fbh = proj_.framebuffer.height;
        for (size_t i = 0; i < b.vertexCount; ++i) {
            xy_[2 * i] = (b.vertices[i].pos.x - proj_.origin.x) * proj_.scaleX;
            xy_[2 * i + 1] = fbh - (b.vertices[i].pos.y - proj_.origin.y) * proj_.scaleY;
        }
        // SDL draws one texture per call: a batch of several is drawn as its runs of
        // triangles with the same texture, in order.
        const SDL_BlendMode mode = blendMode(b.blend);
        size_t start = 0;
        while (start < b.indexCount) {
            const uint8_t slot = b.slots[b.indices[start]];
            size_t end = start + 3;
            while (end < b.indexCount && b.slots[b.indices[end]] == slot)
                end += 3;
            // Untextured vertices (a batch that mixes them in) have no texture to look up.
            drawRun(b, slot == kUntexturedSlot ? nullptr : b.textures[slot], mode, start,
                    end - start);
            start = end;
        }
    }
    void drawRun(const Batch& b, Texture* texture, SDL_BlendMode mode, size_t firstIndex,
                 size_t indexCount) {
        SDL_Texture* tex = texture ? textureFor(texture) : nullptr;
        if (tex)
            SDL_SetTextureBlendMode(tex, mode);
        else
            SDL_SetRenderDrawBlendMode(sdl_, mode);
        const auto* base = reinterpret_cast<const uint8_t*>(b.vertices);
        constexpr int stride = sizeof(Vertex);
        SDL_RenderGeometryRaw(sdl_, tex, xy_.data(), 2 * sizeof(float),
                              reinterpret_cast<const SDL_Color*>(base + offsetof(Vertex, color)),
                              stride, reinterpret_cast<const float*>(base + offsetof(Vertex, uv)),
                              stride, static_cast<int>(b.vertexCount), b.indices + firstIndex,
                              static_cast<int>(indexCount), sizeof(uint16_t));
    }
    void backendEndFrame() override { SDL_RenderFlush(sdl_); }

private:
    struct Uploaded {
        RefPtr<Texture> keep; // alive as long as its SDL copy is cached
        SDL_Texture* sdl = nullptr;
        uint32_t version = 0;
    };
    static SDL_BlendFactor factor(uint32_t gl) {
        switch (gl) {
        case blend::kZero: return SDL_BLENDFACTOR_ZERO;
        case blend::kOne: return SDL_BLENDFACTOR_ONE;
        case blend::kSrcColor: return SDL_BLENDFACTOR_SRC_COLOR;
        case blend::kOneMinusSrcColor: return SDL_BLENDFACTOR_ONE_MINUS_SRC_COLOR;
        case blend::kSrcAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
        case blend::kOneMinusSrcAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
        case blend::kDstAlpha: return SDL_BLENDFACTOR_DST_ALPHA;
        case blend::kOneMinusDstAlpha: return SDL_BLENDFACTOR_ONE_MINUS_DST_ALPHA;
        case blend::kDstColor: return SDL_BLENDFACTOR_DST_COLOR;
        case blend::kOneMinusDstColor: return SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR;
        default: return SDL_BLENDFACTOR_ONE;
        }
    }
    static SDL_BlendMode blendMode(const BlendFunc& b) {
        return SDL_ComposeCustomBlendMode(factor(b.src), factor(b.dst), SDL_BLENDOPERATION_ADD,
                                          factor(b.src), factor(b.dst), SDL_BLENDOPERATION_ADD);
    }
    SDL_Texture* textureFor(Texture* t) {
        Uploaded& u = textures_[t];
        if (!u.sdl) {
            u.sdl = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                      t->getPixelsWide(), t->getPixelsHigh());
            u.keep = t;
        }
        if (u.sdl && u.version != t->getPixelsVersion()) {
            SDL_UpdateTexture(u.sdl, nullptr, t->getPixels().data(), t->getPixelsWide() * 4);
            u.version = t->getPixelsVersion();
        }
        return u.sdl;
    }

    SDL_Renderer* sdl_;
    ViewProjection proj_;
    std::vector<float> xy_;
    std::unordered_map<Texture*, Uploaded> textures_;
};

} // namespace orb::bench

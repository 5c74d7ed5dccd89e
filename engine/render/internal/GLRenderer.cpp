// The GL ES 3.0 backend of the Renderer: three kinds of shader (untextured, one texture, mixed:
// textures or none chosen per vertex), one VAO, streamed vertex, slot and index buffers; uploads
// textures lazily on bind.
//
// Why ES 3.0 and not 2.0: skeleton atlases and generated art are not powers of two, and ES 2.0
// forbids mipmaps and repeat wrapping on such textures (the game asks for linear-mipmap-linear on
// every skeleton texture); 3.0 also gives vertex array objects. Mesa's llvmpipe offers 3.x with no
// display, and practically every Android device in use supports 3.0.
// The renderer's context must be current whenever it is used; texture names are deleted only
// for the newest live renderer, and forgotten (re-made on next use) for any other.
// The only file that calls GL.
#include "base/Log.h"
#include "render/Renderer.h"
#include "render/Texture.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace orb {

namespace {

const char* kVertexShader = R"(#version 300 es
uniform vec4 uProj;
in vec2 aPos;
in vec4 aColor;
in vec2 aUV;
out vec4 vColor;
out vec2 vUV;
void main() {
    gl_Position = vec4(aPos * uProj.xy + uProj.zw, 0.0, 1.0);
    vColor = aColor;
    vUV = aUV;
}
)";

// Batches of several textures: each vertex carries its texture's unit. GLSL ES cannot index
// samplers with a variable, so the unit is chosen by comparisons; the slot is flat (one per
// triangle), so the fragments of a pixel quad always take the same branch and mipmap selection
// sees the same derivatives as a single-texture draw.
const char* kMultiVertexShader = R"(#version 300 es
uniform vec4 uProj;
in vec2 aPos;
in vec4 aColor;
in vec2 aUV;
in float aSlot;
out vec4 vColor;
out vec2 vUV;
flat out float vSlot;
void main() {
    gl_Position = vec4(aPos * uProj.xy + uProj.zw, 0.0, 1.0);
    vColor = aColor;
    vUV = aUV;
    vSlot = aSlot;
}
)";

// The fragment shader of batches of `count` textures, with or without untextured vertices: a
// chain of count - 1 comparisons (a software rasteriser runs every branch it cannot rule out, so
// each texture costs a fetch: a shorter chain is cheaper, and untextured vertices are a select
// after the fetch, not a texture of their own). White times the vertex colour is exactly it.
std::string multiFragmentShader(size_t count) {
    std::string src = "#version 300 es\n"
                      "precision mediump float;\n"
                      "uniform sampler2D uTex[" +
                      std::to_string(count) +
                      "];\n"
                      "in vec4 vColor;\n"
                      "in vec2 vUV;\n"
                      "flat in float vSlot;\n"
                      "out vec4 fragColor;\n"
                      "vec4 texel() {\n";
    for (size_t i = 0; i + 1 < count; ++i) {
        src += "    if (vSlot < " + std::to_string(i) + ".5) return texture(uTex[" +
               std::to_string(i) + "], vUV);\n";
    }
    src += "    return texture(uTex[" + std::to_string(count - 1) +
           "], vUV);\n"
           "}\n"
           "void main() {\n"
           "    vec4 t = texel();\n"
           "    fragColor = (vSlot > 254.5 ? vec4(1.0) : t) * vColor;\n"
           "}\n";
    return src;
}

const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec4 vColor;
in vec2 vUV;
out vec4 fragColor;
void main() {
    fragColor = texture(uTex, vUV) * vColor;
}
)";

uint32_t gNextGeneration = 1;
// The newest live GL renderer's generation: texture names of other (older, possibly gone)
// contexts are forgotten rather than deleted in the wrong context.
uint32_t gLiveGeneration = 0;

// Untextured geometry (colour layers, drawing) skips the texture fetch: full-screen layers are
// the largest fills of a frame.
const char* kFlatFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec2 vUV;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

GLuint compile(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        ORB_LOGE("RENDER", "shader compile failed: %s", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool isMipmapFilter(uint32_t f) {
    return f == GL_NEAREST_MIPMAP_NEAREST || f == GL_LINEAR_MIPMAP_NEAREST ||
           f == GL_NEAREST_MIPMAP_LINEAR || f == GL_LINEAR_MIPMAP_LINEAR;
}

class GLRenderer final : public Renderer {
public:
    ~GLRenderer() override {
        if (gLiveGeneration == generation_) gLiveGeneration = 0;
        if (program_) glDeleteProgram(program_);
        if (flat_) glDeleteProgram(flat_);
        for (GLuint p : multi_)
            if (p) glDeleteProgram(p);
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (slotVbo_) glDeleteBuffers(1, &slotVbo_);
        if (ibo_) glDeleteBuffers(1, &ibo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
    }

    bool init() {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version) {
            ORB_LOGE("RENDER", "no current GL context");
            return false;
        }
        program_ = link(kVertexShader, kFragmentShader);
        flat_ = link(kVertexShader, kFlatFragmentShader);
        if (!program_ || !flat_) return false;
        GLint units[kMaxBatchTextures];
        for (size_t i = 0; i < kMaxBatchTextures; ++i)
            units[i] = GLint(i);
        for (size_t n = 1; n <= kMaxBatchTextures; ++n) {
            multi_[n] = link(kMultiVertexShader, multiFragmentShader(n).c_str());
            if (!multi_[n]) return false;
            uProjMulti_[n] = glGetUniformLocation(multi_[n], "uProj");
            glUseProgram(multi_[n]);
            glUniform1iv(glGetUniformLocation(multi_[n], "uTex"), GLsizei(n), units);
        }
        uProj_ = glGetUniformLocation(program_, "uProj");
        uProjFlat_ = glGetUniformLocation(flat_, "uProj");
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
        current_ = program_;

        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glGenBuffers(1, &slotVbo_);
        glGenBuffers(1, &ibo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
        const auto stride = GLsizei(sizeof(Vertex));
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, color)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(Vertex, uv)));
        // The slot array is on only while a mixed batch draws: the other shaders do not
        // read it, and its buffer then holds an older, possibly shorter batch.
        glBindBuffer(GL_ARRAY_BUFFER, slotVbo_);
        glVertexAttribPointer(3, 1, GL_UNSIGNED_BYTE, GL_FALSE, 1, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);

        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);

        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        generation_ = gNextGeneration++;
        gLiveGeneration = generation_;
        Texture::setBackendReleaser([](const Texture::BackendState& s) {
            if (s.handle && s.generation == gLiveGeneration) {
                GLuint name = s.handle;
                glDeleteTextures(1, &name);
            }
        });
        ORB_LOGI("RENDER", "GL backend: %s, %s", version,
                 reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
        return glGetError() == GL_NO_ERROR;
    }

    // Compiles `vertex` with `fragment` into a program; 0 on failure.
    static GLuint link(const char* vertex, const char* fragment) {
        GLuint vs = compile(GL_VERTEX_SHADER, vertex);
        GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
        GLuint prog = 0;
        if (vs && fs) {
            prog = glCreateProgram();
            glAttachShader(prog, vs);
            glAttachShader(prog, fs);
            glBindAttribLocation(prog, 0, "aPos");
            glBindAttribLocation(prog, 1, "aColor");
            glBindAttribLocation(prog, 2, "aUV");
            glBindAttribLocation(prog, 3, "aSlot");
            glLinkProgram(prog);
            GLint ok = 0;
            glGetProgramiv(prog, GL_LINK_STATUS, &ok);
            if (!ok) {
                ORB_LOGE("RENDER", "shader link failed");
                glDeleteProgram(prog);
                prog = 0;
            }
        }
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return prog;
    }

    const char* backendName() const override { return "gl"; }
    bool isHeadless() const override { return false; }

    void finish() override { glFinish(); }

    bool readPixels(int x, int y, int w, int h, std::vector<uint8_t>& out) override {
        if (w <= 0 || h <= 0) return false;
        flush();
        std::vector<uint8_t> bottomUp(size_t(w) * size_t(h) * 4);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        if (glGetError() != GL_NO_ERROR) return false;
        out.resize(bottomUp.size());
        const size_t row = size_t(w) * 4;
        for (int r = 0; r < h; ++r) {
            std::copy_n(bottomUp.data() + size_t(h - 1 - r) * row, row,
                        out.data() + size_t(r) * row);
        }
        return true;
    }

protected:
    void backendBeginFrame(const ViewProjection& p, const Color4F& clear) override {
        const int fbw = int(p.framebuffer.width), fbh = int(p.framebuffer.height);
        const bool whole = p.viewport.size.width <= 0 || p.viewport.size.height <= 0;
        const int vx = whole ? 0 : int(p.viewport.origin.x);
        const int vy = whole ? 0 : int(p.viewport.origin.y);
        const int vw = whole ? fbw : int(p.viewport.size.width);
        const int vh = whole ? fbh : int(p.viewport.size.height);
        glDisable(GL_SCISSOR_TEST);
        if (vx != 0 || vy != 0 || vw != fbw || vh != fbh) {
            // The bars: everything outside the view. The scissor then keeps the view's clear and
            // every draw inside it.
            glViewport(0, 0, fbw, fbh);
            glClearColor(p.barColor.r, p.barColor.g, p.barColor.b, p.barColor.a);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
            glScissor(vx, vy, vw, vh);
        }
        glViewport(vx, vy, vw, vh);
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        // Clip = (design - origin) * scale * 2 / view - 1.
        const float kx = vw > 0 ? 2.0f * p.scaleX / float(vw) : 1.0f;
        const float ky = vh > 0 ? 2.0f * p.scaleY / float(vh) : 1.0f;
        glUseProgram(flat_);
        glUniform4f(uProjFlat_, kx, ky, -p.origin.x * kx - 1.0f, -p.origin.y * ky - 1.0f);
        for (size_t n = 1; n <= kMaxBatchTextures; ++n) {
            glUseProgram(multi_[n]);
            glUniform4f(uProjMulti_[n], kx, ky, -p.origin.x * kx - 1.0f, -p.origin.y * ky - 1.0f);
        }
        glUseProgram(program_);
        glUniform4f(uProj_, kx, ky, -p.origin.x * kx - 1.0f, -p.origin.y * ky - 1.0f);
        current_ = program_;
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        // Nothing draws with depth or stencil, so only colour is cleared (a third of an empty
        // frame's cost on Mesa).
        glClear(GL_COLOR_BUFFER_BIT);
        bound_.fill(0);
        activeUnit_ = 0;
        glActiveTexture(GL_TEXTURE0);
        lastBlend_ = {0xffffffffu, 0xffffffffu};
    }

    void backendDraw(const Batch& b) override {
        // Batches of one kind keep the cheaper shaders: full-screen layers are the largest fills
        // of a frame and need no texture fetch; only a mixed batch reads per-vertex slots.
        const bool several = b.textureCount > 1 || (b.textureCount == 1 && b.untextured);
        const GLuint prog = several ? multi_[b.textureCount] : b.texture ? program_ : flat_;
        if (prog != current_) {
            glUseProgram(prog);
            current_ = prog;
        }
        for (size_t i = 0; i < b.textureCount; ++i)
            bindTexture(GLuint(i), b.textures[i]);
        if (several != slotsOn_) {
            if (several)
                glEnableVertexAttribArray(3);
            else
                glDisableVertexAttribArray(3);
            slotsOn_ = several;
        }
        if (several) {
            glBindBuffer(GL_ARRAY_BUFFER, slotVbo_);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.vertexCount), b.slots, GL_STREAM_DRAW);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        }
        if (!(b.blend == lastBlend_)) {
            // The factor pair mixes colour only; the framebuffer's alpha keeps the clear's value.
            // A compositor may use the window's alpha, and the inverting pair (1 - dst colour,
            // 1 - src colour) would otherwise write alpha 0: a hole through the window.
            glBlendFuncSeparate(b.blend.src, b.blend.dst, GL_ZERO, GL_ONE);
            lastBlend_ = b.blend;
        }
        // Orphan then fill: the driver need not wait for the previous batch to finish.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.vertexCount * sizeof(Vertex)), b.vertices,
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(b.indexCount * sizeof(uint16_t)),
                     b.indices, GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei(b.indexCount), GL_UNSIGNED_SHORT, nullptr);
    }

    void backendEndFrame() override { glDisable(GL_SCISSOR_TEST); }

private:
    // Binds `t` to texture unit `unit`.
    void bindTexture(GLuint unit, Texture* t) {
        if (unit != activeUnit_) {
            glActiveTexture(GL_TEXTURE0 + unit);
            activeUnit_ = unit;
        }
        const GLuint name = prepare(*t);
        if (name != bound_[unit]) {
            glBindTexture(GL_TEXTURE_2D, name);
            bound_[unit] = name;
        }
    }

    // Uploads pixels / applies parameters when they changed since this context last saw them.
    GLuint prepare(Texture& t) {
        Texture::BackendState& s = t.backendState();
        if (s.generation != generation_) s = {};
        bool bound = false;
        if (s.handle == 0) {
            GLuint name = 0;
            glGenTextures(1, &name);
            s.handle = name;
            s.generation = generation_;
        }
        if (s.pixelsVersion != t.getPixelsVersion()) {
            glBindTexture(GL_TEXTURE_2D, s.handle);
            bound = true;
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, t.getPixelsWide(), t.getPixelsHigh(), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, t.getPixels().data());
            if (t.hasMipmaps()) glGenerateMipmap(GL_TEXTURE_2D);
            s.pixelsVersion = t.getPixelsVersion();
        }
        if (s.paramsVersion != t.getParamsVersion()) {
            if (!bound) glBindTexture(GL_TEXTURE_2D, s.handle);
            bound = true;
            const TexParams& p = t.getTexParameters();
            uint32_t minF = p.minFilter;
            // A mipmap filter without a chain would make the texture incomplete (black).
            if (isMipmapFilter(minF) && !t.hasMipmaps()) {
                minF = (minF == GL_NEAREST_MIPMAP_NEAREST || minF == GL_NEAREST_MIPMAP_LINEAR)
                           ? GL_NEAREST
                           : GL_LINEAR;
            }
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minF));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(p.magFilter));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(p.wrapS));
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(p.wrapT));
            s.paramsVersion = t.getParamsVersion();
        }
        if (bound) bound_[activeUnit_] = s.handle;
        return s.handle;
    }

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint flat_ = 0, current_ = 0;
    // By texture count.
    std::array<GLuint, kMaxBatchTextures + 1> multi_{};
    std::array<GLint, kMaxBatchTextures + 1> uProjMulti_{};
    GLuint slotVbo_ = 0;
    GLint uProj_ = -1, uProjFlat_ = -1;
    std::array<GLuint, kMaxBatchTextures> bound_{}; // per texture unit
    GLuint activeUnit_ = 0;
    bool slotsOn_ = false;
    BlendFunc lastBlend_;
    uint32_t generation_ = 0;
};

} // namespace

std::unique_ptr<Renderer> createGLRenderer() {
    auto r = std::make_unique<GLRenderer>();
    if (!r->init()) {
        ORB_LOGE("RENDER", "GL backend could not start");
        return nullptr;
    }
    return r;
}

} // namespace orb

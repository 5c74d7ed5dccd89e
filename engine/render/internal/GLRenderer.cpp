// The GL ES 3.0 backend of the Renderer: one shader, one VAO, one streamed vertex and index
// buffer; uploads textures lazily on bind.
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
#include <cstddef>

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
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (ibo_) glDeleteBuffers(1, &ibo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
    }

    bool init() {
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (!version) {
            ORB_LOGE("RENDER", "no current GL context");
            return false;
        }
        program_ = link(kFragmentShader);
        flat_ = link(kFlatFragmentShader);
        if (!program_ || !flat_) return false;
        uProj_ = glGetUniformLocation(program_, "uProj");
        uProjFlat_ = glGetUniformLocation(flat_, "uProj");
        glUseProgram(program_);
        glUniform1i(glGetUniformLocation(program_, "uTex"), 0);
        current_ = program_;

        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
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

    // Compiles the shared vertex shader with `fragment` into a program; 0 on failure.
    static GLuint link(const char* fragment) {
        GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
        GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
        GLuint prog = 0;
        if (vs && fs) {
            prog = glCreateProgram();
            glAttachShader(prog, vs);
            glAttachShader(prog, fs);
            glBindAttribLocation(prog, 0, "aPos");
            glBindAttribLocation(prog, 1, "aColor");
            glBindAttribLocation(prog, 2, "aUV");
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
        glUseProgram(program_);
        glUniform4f(uProj_, kx, ky, -p.origin.x * kx - 1.0f, -p.origin.y * ky - 1.0f);
        current_ = program_;
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        // Nothing draws with depth or stencil, so only colour is cleared (a third of an empty
        // frame's cost on Mesa).
        glClear(GL_COLOR_BUFFER_BIT);
        boundTexture_ = 0;
        lastBlend_ = {0xffffffffu, 0xffffffffu};
    }

    void backendDraw(const Batch& b) override {
        const GLuint prog = b.texture ? program_ : flat_;
        if (prog != current_) {
            glUseProgram(prog);
            current_ = prog;
        }
        if (b.texture) bindTexture(b.texture);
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
    void bindTexture(Texture* t) {
        const GLuint name = prepare(*t);
        if (name != boundTexture_) {
            glBindTexture(GL_TEXTURE_2D, name);
            boundTexture_ = name;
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
        if (bound) boundTexture_ = s.handle;
        return s.handle;
    }

    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint flat_ = 0, current_ = 0;
    GLint uProj_ = -1, uProjFlat_ = -1;
    GLuint boundTexture_ = 0;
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

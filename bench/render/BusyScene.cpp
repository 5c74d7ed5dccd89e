// BusyScene: builds and animates the busiest-frame scene. See BusyScene.h.
#include "BusyScene.h"

#include "base/Log.h"
#include "render/LayerColor.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace orb::bench {

namespace {

// These match the 360 x 640 design size that callers set on the Director. Positions and sizes
// below are mostly fractions of them, so the layout scales with these two constants, while speeds,
// lives and the sprites' spiral are plain numbers that do not.
constexpr float kW = 360, kH = 640;

// A soft round dot of `size` pixels (straight alpha, premultiplied by the texture).
RefPtr<Texture> makeDot(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size * size * 4));
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance is measured from the centre between pixels and divided by half the size, so
            // 1 is the inscribed circle. For size 16, a middle pixel gives about 0.09 and alpha
            // 0.83, while a corner gives 1.33 and is cut to 0. Squaring the falloff keeps the glow
            // tight.
            const float d = std::hypot(x - c, y - c) / (c + 0.5f);
            const float a = d >= 1 ? 0 : (1 - d) * (1 - d);
            uint8_t* p = &px[static_cast<size_t>((y * size + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(a * 255);
        }
    return Texture::createWithPixels(size, size, px.data());
}

// A vertical line 4 x 32 that fades at both ends (the warp streak).
RefPtr<Texture> makeLine() {
    const int w = 4, h = 32;
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at row centres keeps both ends faint but not empty: row 0 gets alpha 12,
            // and rows 15 and 16 get 254.
            const float t = std::sin(kPi * (y + 0.5f) / h);
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(t * 255);
        }
    return Texture::createWithPixels(w, h, px.data());
}

// A rocket-like sprite: a filled capsule with a bright core, 16 x 32.
RefPtr<Texture> makeRocket() {
    const int w = 16, h = 32;
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = std::fabs(x + 0.5f - w * 0.5f) / (w * 0.5f);
            const float dy = std::fabs(y + 0.5f - h * 0.5f) / (h * 0.5f);
            // The fourth power on dy against the square on dx keeps the sides nearly straight and
            // rounds only the ends, which gives a capsule and not an ellipse.
            const bool in = dx * dx + dy * dy * dy * dy < 1;
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = 255;
            // Green and blue fall off from the middle column, so the core is yellowish and the
            // edge red: dx 0.0625 gives green 246 and blue 56, dx 0.9375 gives green 128 and blue
            // 3.
            p[1] = static_cast<uint8_t>(in ? 120 + 135 * (1 - dx) : 0);
            p[2] = static_cast<uint8_t>(in ? 60 * (1 - dx) : 0);
            p[3] = in ? 255 : 0;
        }
    return Texture::createWithPixels(w, h, px.data());
}

// Cross-stream with a ribbon gradient: bright centre, dark edges (the ship's trail).
RefPtr<Texture> makeTrail() {
    const int w = 16, h = 4;
    std::vector<uint8_t> px(static_cast<size_t>(w * h * 4));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha depends on x alone, so the fade runs across the ribbon: column 0 gets 15 and
            // column 7 gets 239. The four rows are identical.
            const float t = 1 - std::fabs(x + 0.5f - w * 0.5f) / (w * 0.5f);
            uint8_t* p = &px[static_cast<size_t>((y * w + x) * 4)];
            p[0] = 120;
            p[1] = 220;
            p[2] = 255;
            p[3] = static_cast<uint8_t>(t * 255);
        }
    return Texture::createWithPixels(w, h, px.data());
}

// In design units the centre is (180, 352) and the radius below is 162. The sprites' spirals use
// the same centre as the ship's orbit.
const Vec2 kOrbitCentre{kW * 0.5f, kH * 0.55f};
const float kOrbitRadius = kW * 0.45f;

// Rebuilds one ring as a 40-sided polygon, one corner every 9 degrees, about the node's own
// origin, so the node's position places it. The fill is transparent and only the border shows.
void drawRing(DrawNode* ring, float radius, const Color4F& colour, float width) {
    constexpr int kSegments = 40;
    Vec2 pts[kSegments];
    for (int i = 0; i < kSegments; ++i)
        pts[i] = Vec2::forAngle(2 * kPi * i / kSegments) * radius;
    ring->clear();
    ring->drawPolygon(pts, kSegments, Color4F{0, 0, 0, 0}, width, colour);
}

} // namespace

// Takes the first candidate that exists, in order of preference. The last resort is a bare name
// that is not checked, so a caller must still handle a label that cannot be created.
std::string pickFont() {
    for (const char* p : {ORB_BENCH_ASSETS "/fonts/TitilliumWeb-SemiBold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
        if (std::filesystem::exists(p)) return p;
    return "DejaVuSans.ttf";
}

// The raw pointers stored in `out` are borrowed from nodes the scene holds, so they are good only
// while `out.scene` is kept. On a false return `out` is partly filled and must not be animated,
// since that needs the warp, the trail and at least two labels.
bool buildBusyScene(BusyScene& out, bool full) {
    out = BusyScene{};
    out.scene = Scene::create();
    Scene* scene = out.scene.get();

    auto sky = LayerGradient::create(Color4B{5, 15, 45, 255}, Color4B{10, 15, 22, 255});
    if (!sky) return false;
    scene->addChild(sky.get());

    const RefPtr<Texture> star = makeDot(16), line = makeLine(), rocket = makeRocket(),
                          trail = makeTrail();
    const float u = kW * 0.01f;
    const Vec2 emitter{kW * 0.5f, kH + kW * 0.1f};

    // Three star layers: far, middle, near.
    const float sizeF[3] = {0.48f, 0.74f, 1.0f}, alphaF[3] = {0.34f, 0.6f, 1.0f},
                speedF[3] = {0.3f, 0.6f, 1.0f};
    // Speed and life scale inversely, so a star in any layer travels the same 2400 units: 3 x 800
    // far, 10 x 240 near. At 0.35 stars a second that sustains roughly 280, 140 and 84 stars, well
    // under the 900 pool.
    for (int i = 0; i < 3; ++i) {
        auto ps = ParticleSystem::create();
        ps->setTotalParticles(900);
        ps->setDuration(EmitterDef::kDurationInfinity);
        ps->setSpeed(10 * speedF[i]);
        ps->setAngle(-90);
        ps->setPosition(emitter);
        ps->setPosVar({kW * 0.5f, 0});
        ps->setLife(240 / speedF[i]);
        ps->setEmissionRate(0.35f);
        ps->setStartSize(3 * u * sizeF[i]);
        ps->setStartSizeVar(0.75f * u * sizeF[i]);
        ps->setEndSize(EmitterDef::kSizeEqualToStart);
        ps->setStartColor({1, 1, 1, alphaF[i]});
        ps->setStartColorVar({0, 0, 0, 0.4f});
        ps->setEndColor({1, 1, 1, alphaF[i]});
        ps->setBlendAdditive(true);
        ps->setTexture(star.get());
        scene->addChild(ps.get());
        if (full) {
            // Fast stars from the top fill the pool; then the game's slow drift.
            ps->setPosVar({kW * 0.5f, kH * 0.5f});
            ps->setPosition({kW * 0.5f, kH * 0.5f});
            ps->setEmissionRate(EmitterDef::kUnboundedRate);
            ps->setLife(1e6f);
            // The zero-length step fills the pool without moving anything. Spread, position and
            // life have to be set before it, because particles take them when they are emitted;
            // the huge life then keeps the count constant.
            ps->update(0.0f);
        } else {
            // Ten simulated minutes, in one-second steps. The far layer, at 3 units a second,
            // needs about 225 s to fall from the emitter to the bottom edge, so a shorter run
            // could leave the lower sky empty.
            for (int k = 0; k < 600; ++k)
                ps->update(1.0f);
        }
        out.stars.push_back(ps.get());
    }

    // The warp streak layer.
    {
        auto ps = ParticleSystem::create();
        ps->setTotalParticles(400);
        ps->setDuration(EmitterDef::kDurationInfinity);
        ps->setSpeed(40);
        ps->setSpeedVar(30);
        ps->setAngle(-90);
        ps->setPosition(emitter);
        ps->setPosVar({kW * 0.5f, 0});
        ps->setLife(20);
        // At 10 a second and a life of 20 s the layer settles near 200 streaks, half its pool; the
        // unbounded rate uses all 400.
        ps->setEmissionRate(full ? EmitterDef::kUnboundedRate : 10.0f);
        ps->setStartSize(0.7f * u);
        ps->setStartSizeVar(0.28f * u);
        ps->setStartColor({1, 1, 1, 0.1f});
        ps->setStartColorVar({0, 0, 0, 0.4f});
        ps->setEndColor({1, 1, 1, 0.1f});
        ps->setScaleY(40);
        ps->setTexture(line.get());
        if (full) {
            // Slow lines spread over the screen keep a steady load for the whole run.
            ps->setPosVar({kW * 0.5f, kH / 80});
            ps->setPosition({kW * 0.5f, kH / 80});
            ps->setSpeed(0.05f);
            ps->setSpeedVar(0.02f);
            ps->setLife(1e6f);
        }
        scene->addChild(ps.get());
        ps->update(full ? 0.0f : 5.0f);
        out.warp = ps.get();
    }

    // Twenty rings: the ring effect draws a bordered polygon rebuilt every frame.
    for (int i = 0; i < 20; ++i) {
        auto ring = DrawNode::create();
        // 37 and 11 share no factor with 20, so each product modulo 20 visits 0 to 19 once and no
        // two rings share a column or a row. Ring 1 gets steps 17 and 11, about (294, 355).
        ring->setPosition(kW * (0.1f + 0.8f * ((i * 37) % 20) / 19.0f),
                          kH * (0.15f + 0.7f * ((i * 11) % 20) / 19.0f));
        scene->addChild(ring.get());
        out.rings.push_back(ring.get());
    }

    // 300 sprites (rockets) on spirals about the boss.
    for (int i = 0; i < 300; ++i) {
        auto s = Sprite::createWithTexture(rocket.get());
        s->setScale(0.6f);
        scene->addChild(s.get());
        out.sprites.push_back(s.get());
    }

    // The ship's trail.
    auto streak = MotionStreak::create(0.5f, kW * 0.003f, kW * 0.06f, Color3B::WHITE, trail.get());
    if (!streak) return false;
    streak->setBlendAdditive(true);
    // This is the orbit's point at time 0, so the first animation step does not drag the streak
    // across the screen.
    streak->setPosition(kOrbitCentre + Vec2{0, kOrbitRadius});
    scene->addChild(streak.get());
    out.trail = streak.get();

    // Four labels: score, level banner, best score, a caption.
    const std::string font = pickFont();
    const char* texts[4] = {"1250", "LEVEL 7", "BEST 4410", "orb renderer"};
    const float sizes[4] = {28, 22, 14, 12};
    const Vec2 at[4] = {{kW * 0.5f, kH * 0.93f},
                        {kW * 0.5f, kH * 0.8f},
                        {kW * 0.2f, kH * 0.05f},
                        {kW * 0.78f, kH * 0.05f}};
    for (int i = 0; i < 4; ++i) {
        auto l = Label::createWithTTF(texts[i], font, sizes[i]);
        if (!l) {
            ORB_LOGW("BENCH", "no label font at %s", font.c_str());
            return false;
        }
        l->setPosition(at[i]);
        l->setTextColor(i == 1 ? Color4B{2, 192, 166, 255} : Color4B{255, 255, 255, 230});
        scene->addChild(l.get());
        // Order matters: the animation addresses the score as label 0 and the banner as label 1.
        out.labels.push_back(l.get());
    }
    // A step of zero seconds places the sprites and draws the rings, which have no position or
    // shape until then. It must come last, as it touches every part.
    animateBusyScene(out, 0);
    return true;
}

// Sprites, rings, labels and the ship's position are computed from the total time, not from their
// previous state; only the emitters and the streak carry state from step to step. Pass
// `updateEmitters` false when a running Director already updates the emitters, or they advance
// twice per frame.
void animateBusyScene(BusyScene& s, float dt, bool updateEmitters) {
    s.time += dt;
    const auto t = static_cast<float>(s.time);
    if (updateEmitters) {
        for (ParticleSystem* ps : s.stars)
            ps->update(dt);
        s.warp->update(dt);
    }

    // The ship orbits at 100 degrees per second.
    const float a = kPi * 0.5f + degToRad(100) * t;
    s.trail->setPosition(kOrbitCentre + Vec2::forAngle(a) * kOrbitRadius);
    s.trail->update(dt);

    for (size_t i = 0; i < s.sprites.size(); ++i) {
        const float k = static_cast<float>(i);
        const float ang = k * 0.37f + t * (0.4f + 0.002f * k);
        // The radius grows by 40 units a second from 20 towards 320, then wraps back, a 7.5 s
        // cycle. The 0.9 offset per sprite spreads them along it: sprite 299 starts at about 289
        // and wraps first.
        const float r = 20 + std::fmod(k * 0.9f + t * 40, 300.0f);
        s.sprites[i]->setPosition(kOrbitCentre + Vec2::forAngle(ang) * r);
        s.sprites[i]->setRotation(-radToDeg(ang) - 90);
    }
    for (size_t i = 0; i < s.rings.size(); ++i) {
        // One cycle lasts 1.25 s, and twenty offsets of 0.05 spread the rings evenly over it, so
        // every stage of the effect is on screen at once.
        const float phase = std::fmod(t * 0.8f + static_cast<float>(i) * 0.05f, 1.0f);
        const float radius = kW * (0.005f + 0.195f * std::sin(phase * kPi * 0.5f));
        // The explosion ring's border: 0.05 W thinning to 0, capped at 0.98 of the radius.
        const float width = std::min(kW * 0.05f * (1 - phase), 0.98f * radius);
        drawRing(s.rings[i], radius, Color4F{1, 0.25f * phase, 0.3f, 1 - phase}, width);
    }
    // The score ticks and the banner breathes its letter spacing, as the HUD does.
    s.labels[0]->setString(std::to_string(1250 + static_cast<int>(t * 5)));
    // Spacing swings between 0 and 4, so the banner's layout changes almost every frame, while the
    // score text takes a new value only five times a second.
    s.labels[1]->setLetterSpacing(2 + 2 * std::sin(t * 3));
}

} // namespace orb::bench

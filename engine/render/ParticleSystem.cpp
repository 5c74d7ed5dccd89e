// ParticleSystem: emission, integration and quad output. See ParticleSystem.h for the contract.
#include "render/ParticleSystem.h"

#include "render/Renderer.h"
#include "render/Texture.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace orb {

namespace {

float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// clamp01 for a colour about to become bytes: NaN (and -0) give 0 here, the same bytes either
// way, and the two comparisons compile to a max and a min.
float clampToByteRange01(float v) {
    v = v > 0 ? v : 0.0f;
    return v < 1 ? v : 1.0f;
}

// A draw is taken even for a channel with zero variance, so changing a variance does not shift the
// random values that follow.
Color4F varied(const Color4F& base, const Color4F& var, EffectRandom& rng) {
    // One draw per channel, in r, g, b, a order, so a seed gives the same colours everywhere.
    const float r = clamp01(base.r + var.r * rng.signedUnit());
    const float g = clamp01(base.g + var.g * rng.signedUnit());
    const float b = clamp01(base.b + var.b * rng.signedUnit());
    const float a = clamp01(base.a + var.a * rng.signedUnit());
    return {r, g, b, a};
}

// The creation-order seed sequence: distinct streams per system, the same on every run.
uint64_t& seedSequence() {
    // Returned by reference so that the constructor can take and advance the number while
    // resetSeedSequence() can set it back to 1.
    static uint64_t next = 1;
    return next;
}

} // namespace

// --- EffectRandom --------------------------------------------------------------------------

void EffectRandom::reseed(uint64_t seed) {
    // Clearing the state first makes the stream depend on the seed alone, not on earlier draws.
    // The first step leaves just the additive constant in the state, the seed is added to it, and
    // the second step spreads the seed over the high bits.
    state_ = 0;
    next();
    state_ += seed;
    next();
}

// One PCG step: the 64-bit state advances by a multiply and add that wrap by design, and the
// output is mixed from the old state. Changing a constant or shift changes every seeded effect.
uint32_t EffectRandom::next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // Rotates right by the top five bits of the old state. The mask matters when rot is 0: a shift
    // by 32 would be undefined, while (32 - 0) & 31 gives 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

// --- ParticleEmitter -----------------------------------------------------------------------

void ParticleEmitter::setCapacity(int n) {
    n = std::max(0, n);
    pool_.resize(static_cast<size_t>(n));
    // Live particles sit at the front of the pool, so shrinking cuts off those at the end and the
    // count must follow to keep indices in range.
    count_ = std::min(count_, n);
}

// Ends emission only; particles already alive go on moving and ageing in updateInFrame() until
// they expire.
void ParticleEmitter::stop() {
    active_ = false;
    elapsed_ = def_.durationSec;
    emitCounter_ = 0;
}

void ParticleEmitter::reset() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    // Dropping the count discards all live particles at once; their slots are simply overwritten
    // by later ones.
    count_ = 0;
}

// The caller must make sure that count_ is below the capacity. The slot may hold an expired
// particle, so every value its mode reads is set again here. The order of the random draws is part
// of the result for a given seed, so reordering them changes existing effects.
void ParticleEmitter::emit(const Affine& frame) {
    const EmitterDef& d = def_;
    Particle& p = pool_[static_cast<size_t>(count_++)];

    const float life = std::max(0.0f, d.lifeSec + d.lifeVarSec * rng_.signedUnit());
    // A zero life dies in this very update; the deltas must stay finite meanwhile.
    const float inv = life > 0 ? 1.0f / life : 0.0f;
    p.timeToLive = life;
    p.pos = d.sourcePos + Vec2{d.posVar.x * rng_.signedUnit(), d.posVar.y * rng_.signedUnit()};
    // The frame at birth stays with the particle, which lets draw() place it independently of
    // where the emitter has moved since.
    p.frame = frame;

    const Color4F c0 = varied(d.startColor, d.startColorVar, rng_);
    const Color4F c1 = varied(d.endColor, d.endColorVar, rng_);
    p.color = c0;
    // Deltas are rates per second that reach the end value when the life runs out: red from 1 to 0
    // over 2 s gives -0.5.
    p.deltaColor = {(c1.r - c0.r) * inv, (c1.g - c0.g) * inv, (c1.b - c0.b) * inv,
                    (c1.a - c0.a) * inv};

    const float s0 = std::max(0.0f, d.startSize + d.startSizeVar * rng_.signedUnit());
    p.size = s0;
    // An exact comparison with a marker value. This branch takes no random draw for the end size,
    // so choosing it shifts the draws that follow.
    if (d.endSize == EmitterDef::kSizeEqualToStart) {
        p.deltaSize = 0;
    } else {
        const float s1 = std::max(0.0f, d.endSize + d.endSizeVar * rng_.signedUnit());
        p.deltaSize = (s1 - s0) * inv;
    }

    const float spin0 = d.startSpinDeg + d.startSpinVarDeg * rng_.signedUnit();
    const float spin1 = d.endSpinDeg + d.endSpinVarDeg * rng_.signedUnit();
    p.rotationDeg = spin0;
    p.deltaRotationDeg = (spin1 - spin0) * inv;

    const float angle = degToRad(d.angleDeg + d.angleVarDeg * rng_.signedUnit());
    if (d.mode == EmitterMode::Gravity) {
        const float speed = d.speed + d.speedVar * rng_.signedUnit();
        p.velocity = Vec2::forAngle(angle) * speed;
        p.radialAccel = d.radialAccel + d.radialAccelVar * rng_.signedUnit();
        p.tangentialAccel = d.tangentialAccel + d.tangentialAccelVar * rng_.signedUnit();
    } else {
        const float r0 = d.startRadius + d.startRadiusVar * rng_.signedUnit();
        const float r1 = d.endRadius == EmitterDef::kRadiusEqualToStart
                             ? r0
                             : d.endRadius + d.endRadiusVar * rng_.signedUnit();
        p.radius = r0;
        p.deltaRadius = (r1 - r0) * inv;
        p.angleRad = angle;
        p.radPerSec = degToRad(d.rotatePerSecondDeg + d.rotatePerSecondVarDeg * rng_.signedUnit());
        // Replaces the position set above, so the position variance has no effect in this mode,
        // though its two draws are still taken.
        p.pos = d.sourcePos + Vec2::forAngle(angle) * r0;
    }
}

void ParticleEmitter::updateInFrame(float dt, const Affine& frame) {
    const int cap = getCapacity();
    if (active_ && def_.emissionRate > 0) {
        if (std::isinf(def_.emissionRate)) {
            while (count_ < cap)
                emit(frame);
        } else {
            const float interval = 1.0f / def_.emissionRate;
            // Time only accrues while there is room, so a full pool does not bank a burst.
            if (count_ < cap) emitCounter_ += dt;
            while (count_ < cap && emitCounter_ > interval) {
                emit(frame);
                emitCounter_ -= interval;
            }
        }
        elapsed_ += dt;
        if (def_.durationSec >= 0 && elapsed_ > def_.durationSec) stop();
    }

    const bool gravityMode = def_.mode == EmitterMode::Gravity;
    const Vec2 gravity = def_.gravity;
    const Vec2 centre = def_.sourcePos;
    int i = 0;
    while (i < count_) {
        Particle& p = pool_[static_cast<size_t>(i)];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Swap-remove keeps the live particles packed at the front of the pool.
            p = pool_[static_cast<size_t>(count_ - 1)];
            --count_;
            continue;
        }
        if (gravityMode) {
            if (p.radialAccel != 0 || p.tangentialAccel != 0) {
                const Vec2 radial = p.pos.normalized();
                const Vec2 tangential = Vec2{-radial.y, radial.x} * p.tangentialAccel;
                p.velocity += (radial * p.radialAccel + tangential + gravity) * dt;
            } else {
                // Most emitters have neither acceleration: no square root for them.
                p.velocity += gravity * dt;
            }
            p.pos += p.velocity * dt;
        } else {
            p.angleRad += p.radPerSec * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = centre + Vec2::forAngle(p.angleRad) * p.radius;
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotationDeg += p.deltaRotationDeg * dt;
        ++i;
    }
}

// --- ParticleSystem ------------------------------------------------------------------------

RefPtr<ParticleSystem> ParticleSystem::create() { return createWithInit<ParticleSystem>(); }

RefPtr<ParticleSystem> ParticleSystem::create(const EmitterDef& def, int totalParticles) {
    return createWithInit<ParticleSystem>(def, totalParticles);
}

// Each construction uses up one seed, so the order in which systems are created decides which
// stream each gets.
ParticleSystem::ParticleSystem() : emitter_(seedSequence()++) {}
ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::init() { return Node::init(); }

bool ParticleSystem::init(const EmitterDef& def, int totalParticles) {
    if (!Node::init()) return false;
    // The definition's own emission rate is kept here, whereas setTotalParticles() replaces it.
    emitter_.def() = def;
    emitter_.setCapacity(totalParticles);
    return true;
}

void ParticleSystem::resetSeedSequence() { seedSequence() = 1; }

void ParticleSystem::reseedInCreationOrder() { emitter_.reseed(seedSequence()++); }

void ParticleSystem::setTotalParticles(int n) {
    emitter_.setCapacity(n);
    const float life = emitter_.def().lifeSec;
    // The rate is chosen so that a full pool is replaced once per lifetime: 100 particles living 2
    // s give 50 per second.
    emitter_.def().emissionRate =
        life > 0 ? static_cast<float>(emitter_.getCapacity()) / life : EmitterDef::kUnboundedRate;
}

void ParticleSystem::setTexture(Texture* t) { texture_ = t; }

void ParticleSystem::setBlendAdditive(bool additive) {
    blend_ = additive ? BlendFunc::ADDITIVE : BlendFunc::NORMAL;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// Gives the transform stamped on particles born in this update; draw() must complete it to world
// space in a matching way for each position type.
Affine ParticleSystem::currentFrame() const {
    switch (emitter_.def().positionType) {
    case PositionType::Free: return getNodeToWorldTransform();
    case PositionType::Relative: return getNodeToParentTransform();
    case PositionType::Grouped: break;
    }
    return {};
}

void ParticleSystem::update(float dt) {
    emitter_.updateInFrame(dt, currentFrame());
    // Waits for the last particle as well as the end of emission, so the effect is not cut short.
    if (autoRemove_ && !emitter_.isActive() && emitter_.getParticleCount() == 0 && getParent()) {
        // May destroy this node: nothing after this line touches members.
        removeFromParent();
    }
}

void ParticleSystem::draw(Renderer* renderer, const Affine& transform) {
    const int n = emitter_.getParticleCount();
    if (!renderer || n == 0) return;

    // Where a particle's frame leads: world already (Free), the parent's space (Relative: on to
    // world through the parent as it is now), node space (Grouped: the current transform).
    const PositionType type = emitter_.def().positionType;
    Affine toWorld;
    if (type == PositionType::Relative)
        toWorld = transform * getNodeToParentTransform().inverse();
    else if (type == PositionType::Grouped)
        toWorld = transform;

    const float opacity = visitOpacity() / 255.0f;
    const Color3B tint = visitColor();
    const float tr = tint.r / 255.0f, tg = tint.g / 255.0f, tb = tint.b / 255.0f;

    const Vec2 ux{transform.a, transform.b}, uy{transform.c, transform.d};
    // Runs longer than one batch can hold go out in batch-sized chunks.
    constexpr int kChunk = static_cast<int>(Renderer::kMaxBatchVertices / 4);
    const Particle* ps = emitter_.particles();
    // One loop per kind of frame, so free particles (the usual kind) skip the second transform.
    auto emit = [&](auto freeTag) {
        constexpr bool kFree = decltype(freeTag)::value;
        for (int first = 0; first < n; first += kChunk) {
            const int count = std::min(kChunk, n - first);
            Quad* out = renderer->allocQuads(texture_.get(), blend_, static_cast<size_t>(count));
            if (!out) return;
            for (int k = 0; k < count; ++k) {
                const Particle& p = ps[first + k];
                const Vec2 local = p.frame.apply(p.pos);
                const Vec2 c = kFree ? local : toWorld.apply(local);
                // The half axes in world space: the transform's columns scaled by half the size,
                // turned (clockwise, like node rotations) by the spin.
                const float h = p.size * 0.5f;
                Vec2 wx = ux * h, wy = uy * h;
                if (p.rotationDeg != 0) {
                    const float rad = -degToRad(p.rotationDeg);
                    const float cs = std::cos(rad), sn = std::sin(rad);
                    const Vec2 rx = wx * cs + wy * sn, ry = wy * cs - wx * sn;
                    wx = rx;
                    wy = ry;
                }

                const float a = clampToByteRange01(p.color.a) * opacity;
                const Color4B col{clampByte(clampToByteRange01(p.color.r) * tr * a * 255.0f),
                                  clampByte(clampToByteRange01(p.color.g) * tg * a * 255.0f),
                                  clampByte(clampToByteRange01(p.color.b) * tb * a * 255.0f),
                                  clampByte(a * 255.0f)};
                Quad& q = out[k];
                q.tl = {c - wx + wy, col, {0, 0}};
                q.bl = {c - wx - wy, col, {0, 1}};
                q.tr = {c + wx + wy, col, {1, 0}};
                q.br = {c + wx - wy, col, {1, 1}};
            }
        }
    };
    if (type == PositionType::Free)
        emit(std::true_type{});
    else
        emit(std::false_type{});
}

} // namespace orb

// ParticleSystem: a point emitter of textured, coloured, spinning quads in two modes: gravity
// (speed, gravity, radial and tangential acceleration) and radius (particles circle outward from
// a start to an end radius).
//
// The simulation (`ParticleEmitter`) is a plain value class with a fixed-capacity pool and its
// own small seeded generator (never lrand48, which belongs to the game's rules); the node wraps
// it, follows its world position (free positioning: particles stay where they were emitted) and
// draws through the Renderer. Capacity changes only in setTotalParticles; steady frames allocate
// nothing. Time: `update(dt)` in seconds, from whichever scheduler drives the node (it schedules
// itself on enter; `setScheduler` moves it) or by hand. Angles in degrees: emission angles
// counter-clockwise from +x, spins clockwise like node rotations. Main thread only.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"
#include "render/BlendFunc.h"
#include "scene/Node.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace orb {

class Texture;
class Renderer;

// Deterministic 32-bit generator (PCG, XSH-RR output) for visual randomness.
class EffectRandom {
public:
    explicit EffectRandom(uint64_t seed = 0x853c49e6748fea9bULL) { reseed(seed); }
    void reseed(uint64_t seed);
    uint32_t next();
    // Uniform in [-1, 1].
    float signedUnit() { return static_cast<float>(next() >> 8) * (2.0f / 16777215.0f) - 1.0f; }

private:
    uint64_t state_ = 0;
};

enum class EmitterMode { Gravity, Radius };

// Where emitted particles live: Free keeps them at their world emission point, Relative at their
// emission point in the parent's space, Grouped moves them with the emitter.
enum class PositionType { Free, Relative, Grouped };

// Every emission parameter, with the default an unset value means. Variances are symmetric:
// a value v with variance w is drawn uniformly in [v - w, v + w].
struct EmitterDef {
    static constexpr float kDurationInfinity = -1.0f;
    static constexpr float kSizeEqualToStart = -1.0f;
    static constexpr float kRadiusEqualToStart = -1.0f;
    static constexpr float kUnboundedRate = std::numeric_limits<float>::infinity();

    EmitterMode mode = EmitterMode::Gravity;
    PositionType positionType = PositionType::Free;
    float durationSec = kDurationInfinity; // emission stops after this long (-1: never)
    float emissionRate = 0;                // particles per second (kUnboundedRate: all at once)
    float lifeSec = 0, lifeVarSec = 0;
    float startSize = 0, startSizeVar = 0;
    float endSize = kSizeEqualToStart, endSizeVar = 0;
    Color4F startColor{1, 1, 1, 1}, startColorVar{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 1}, endColorVar{0, 0, 0, 0};
    float startSpinDeg = 0, startSpinVarDeg = 0, endSpinDeg = 0, endSpinVarDeg = 0;
    float angleDeg = 0, angleVarDeg = 0;
    Vec2 sourcePos; // emission point in node space
    Vec2 posVar;    // half extent of the emission box about sourcePos (gravity mode)
    // Gravity mode.
    Vec2 gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    // Radius mode: particles circle `sourcePos` from the start to the end radius over their life.
    float startRadius = 0, startRadiusVar = 0;
    float endRadius = kRadiusEqualToStart, endRadiusVar = 0;
    float rotatePerSecondDeg = 0, rotatePerSecondVarDeg = 0;
};

// One live particle. `pos` is its position in the emitter's node units (motion integrates
// there); `frame` maps those units into the space the position type names as the emitter stood
// at the particle's emission (its origin, scale and turn then), so a particle keeps its place and
// heading when the emitter later moves, turns or scales.
struct Particle {
    Vec2 pos;
    Affine frame;
    Color4F color, deltaColor; // delta per second
    float size = 0, deltaSize = 0;
    float rotationDeg = 0, deltaRotationDeg = 0;
    float timeToLive = 0;
    // Gravity mode.
    Vec2 velocity;
    float radialAccel = 0, tangentialAccel = 0;
    // Radius mode.
    float angleRad = 0, radPerSec = 0, radius = 0, deltaRadius = 0;
};

// The simulation without any drawing or tree: a fixed pool, emission and integration.
class ParticleEmitter {
public:
    explicit ParticleEmitter(uint64_t seed = 1) : rng_(seed) {}

    EmitterDef& def() { return def_; }
    const EmitterDef& def() const { return def_; }

    // Resizes the pool (drops live particles beyond the new capacity). The only allocation.
    void setCapacity(int n);
    int getCapacity() const { return static_cast<int>(pool_.size()); }

    // Advances by dt seconds; particles emitted now take `frame` (node units to the space they
    // live in) as their frame.
    void updateInFrame(float dt, const Affine& frame);
    // Same, for an emitter that is only translated: its origin is at `origin` now.
    void update(float dt, Vec2 origin) {
        updateInFrame(dt, Affine::translation(origin.x, origin.y));
    }
    // Stops emitting; live particles run out their lives.
    void stop();
    // Discards every particle and starts emitting from time 0.
    void reset();
    bool isActive() const { return active_; }
    float getElapsed() const { return elapsed_; }
    int getParticleCount() const { return count_; }
    const Particle* particles() const { return pool_.data(); }
    void reseed(uint64_t seed) { rng_.reseed(seed); }

private:
    void emit(const Affine& frame);

    EmitterDef def_;
    std::vector<Particle> pool_;
    int count_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    EffectRandom rng_;
};

class ParticleSystem : public Node {
public:
    // An empty system (capacity 0, life 0); configure it with the setters. Never null.
    static RefPtr<ParticleSystem> create();
    // A system made from `def` with `totalParticles` capacity (emission rate as in `def`).
    static RefPtr<ParticleSystem> create(const EmitterDef& def, int totalParticles);
    ParticleSystem();
    ~ParticleSystem() override;
    bool init() override;
    bool init(const EmitterDef& def, int totalParticles);

    // --- definition ------------------------------------------------------------------------
    const EmitterDef& getDef() const { return emitter_.def(); }
    // Replaces every parameter (capacity and state are kept).
    void setDef(const EmitterDef& def) { emitter_.def() = def; }

    void setEmitterMode(EmitterMode m) { emitter_.def().mode = m; }
    EmitterMode getEmitterMode() const { return emitter_.def().mode; }
    void setPositionType(PositionType t) { emitter_.def().positionType = t; }
    PositionType getPositionType() const { return emitter_.def().positionType; }
    void setDuration(float sec) { emitter_.def().durationSec = sec; }
    float getDuration() const { return emitter_.def().durationSec; }
    void setEmissionRate(float perSec) { emitter_.def().emissionRate = perSec; }
    float getEmissionRate() const { return emitter_.def().emissionRate; }
    // Capacity of the pool. Also sets the emission rate to count / life, which is unbounded
    // (every particle leaves in the first frame) while the life is 0; set the rate after this
    // to choose another one.
    void setTotalParticles(int n);
    int getTotalParticles() const { return emitter_.getCapacity(); }

    void setLife(float sec) { emitter_.def().lifeSec = sec; }
    float getLife() const { return emitter_.def().lifeSec; }
    void setLifeVar(float sec) { emitter_.def().lifeVarSec = sec; }
    void setStartSize(float s) { emitter_.def().startSize = s; }
    float getStartSize() const { return emitter_.def().startSize; }
    void setStartSizeVar(float s) { emitter_.def().startSizeVar = s; }
    // -1 (EmitterDef::kSizeEqualToStart): each particle keeps its start size.
    void setEndSize(float s) { emitter_.def().endSize = s; }
    float getEndSize() const { return emitter_.def().endSize; }
    void setEndSizeVar(float s) { emitter_.def().endSizeVar = s; }
    void setStartColor(const Color4F& c) { emitter_.def().startColor = c; }
    const Color4F& getStartColor() const { return emitter_.def().startColor; }
    void setStartColorVar(const Color4F& c) { emitter_.def().startColorVar = c; }
    void setEndColor(const Color4F& c) { emitter_.def().endColor = c; }
    const Color4F& getEndColor() const { return emitter_.def().endColor; }
    void setEndColorVar(const Color4F& c) { emitter_.def().endColorVar = c; }
    void setStartSpin(float deg) { emitter_.def().startSpinDeg = deg; }
    void setStartSpinVar(float deg) { emitter_.def().startSpinVarDeg = deg; }
    void setEndSpin(float deg) { emitter_.def().endSpinDeg = deg; }
    void setEndSpinVar(float deg) { emitter_.def().endSpinVarDeg = deg; }
    void setAngle(float deg) { emitter_.def().angleDeg = deg; }
    float getAngle() const { return emitter_.def().angleDeg; }
    void setAngleVar(float deg) { emitter_.def().angleVarDeg = deg; }
    void setSourcePosition(const Vec2& p) { emitter_.def().sourcePos = p; }
    void setPosVar(const Vec2& v) { emitter_.def().posVar = v; }
    const Vec2& getPosVar() const { return emitter_.def().posVar; }

    // Gravity mode.
    void setGravity(const Vec2& g) { emitter_.def().gravity = g; }
    const Vec2& getGravity() const { return emitter_.def().gravity; }
    void setSpeed(float s) { emitter_.def().speed = s; }
    float getSpeed() const { return emitter_.def().speed; }
    void setSpeedVar(float s) { emitter_.def().speedVar = s; }
    void setRadialAccel(float a) { emitter_.def().radialAccel = a; }
    void setRadialAccelVar(float a) { emitter_.def().radialAccelVar = a; }
    void setTangentialAccel(float a) { emitter_.def().tangentialAccel = a; }
    void setTangentialAccelVar(float a) { emitter_.def().tangentialAccelVar = a; }

    // Radius mode.
    void setStartRadius(float r) { emitter_.def().startRadius = r; }
    void setStartRadiusVar(float r) { emitter_.def().startRadiusVar = r; }
    // -1 (EmitterDef::kRadiusEqualToStart): the radius stays at its start value.
    void setEndRadius(float r) { emitter_.def().endRadius = r; }
    void setEndRadiusVar(float r) { emitter_.def().endRadiusVar = r; }
    void setRotatePerSecond(float deg) { emitter_.def().rotatePerSecondDeg = deg; }
    void setRotatePerSecondVar(float deg) { emitter_.def().rotatePerSecondVarDeg = deg; }

    // --- appearance ------------------------------------------------------------------------
    // Null draws untextured (white) squares. The texture is retained.
    void setTexture(Texture* t);
    Texture* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& b) { blend_ = b; }
    const BlendFunc& getBlendFunc() const { return blend_; }
    // Shorthand: ADDITIVE when true, NORMAL when false.
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const { return blend_ == BlendFunc::ADDITIVE; }

    // --- life cycle ------------------------------------------------------------------------
    // When set, the node removes itself from its parent once stopped with no particle left.
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void stopSystem() { emitter_.stop(); }
    // Discards every particle and starts emitting again.
    void resetSystem() { emitter_.reset(); }
    void start() { emitter_.reset(); }
    bool isActive() const { return emitter_.isActive(); }
    int getParticleCount() const { return emitter_.getParticleCount(); }
    // Seeds this system's generator (systems otherwise get distinct seeds in creation order).
    void setRandomSeed(uint64_t seed) { emitter_.reseed(seed); }
    // Takes the next seed of the creation-order sequence, as a system built now would: an owner
    // that replays a pooled system instead of building a new one keeps the same streams.
    void reseedInCreationOrder();
    // Restarts the creation-order seed sequence (tests and replays that rebuild a scene).
    static void resetSeedSequence();

    const ParticleEmitter& getEmitter() const { return emitter_; }

    void update(float dt) override;
    void draw(Renderer* renderer, const Affine& transform) override;
    void onEnter() override;
    void onExit() override;

private:
    // The emission frame for the position type: node to world (Free), node to parent (Relative),
    // identity (Grouped).
    Affine currentFrame() const;

    ParticleEmitter emitter_;
    RefPtr<Texture> texture_;
    BlendFunc blend_ = BlendFunc::NORMAL;
    bool autoRemove_ = false;
};

} // namespace orb

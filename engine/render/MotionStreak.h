// MotionStreak: a fading ribbon drawn behind a moving node, as one triangle strip.
//
// The streak follows its own position: each `update(dt)` it converts its position to world
// (design) space, drops points older than the fade time and appends the head once it has moved
// at least the minimum segment away from the last point. The head itself is always drawn at the
// node's position at draw time, so the ribbon never lags, even when the owner moves the node
// after updating it. By default points live in world space: moving the parent later does not
// drag the recorded trail along. With `StreakSpace::Parent` they live in the parent's space and
// are drawn with the parent's transform, so whatever moves the parent or an ancestor (a shaken
// layer) carries the whole trail as one block. Driving: while in the running tree a streak advances
// itself once a frame on its node's scheduler (trails that are only moved, like a rocket's),
// until someone calls `update(dt)` from outside; from then on that owner alone drives it (a ship
// that advances its trail by real time, and freezes it while standing), so no frame ages it twice.
// Point storage is sized at creation from the fade time (one point per 1/60 s frame); a finer
// step drops the oldest points early. Main thread only.
#pragma once

#include "base/Math.h"
#include "base/Ref.h"
#include "render/BlendFunc.h"
#include "render/Renderer.h"
#include "scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orb {

class Texture;

// Where recorded points are kept. World: a trail left in the air; a moving ancestor leaves it
// behind. Parent: a trail drawn on the parent; the parent's transform (position, rotation,
// scale, and those of every ancestor) applies to the whole ribbon, width included.
enum class StreakSpace { World, Parent };

// Streak parameters; an absent value means the default shown.
struct StreakDef {
    float fadeSec = 0.5f;     // a point fades from full to zero alpha over this long
    float minSegment = 1.0f;  // design units the head must travel before a new point is kept
    float strokeWidth = 8.0f; // ribbon width in design units
    Color3B color = Color3B::WHITE;
    bool fastMode = false; // true: a point's edge vertices are fixed when it is added
    BlendFunc blend = BlendFunc::NORMAL;
    StreakSpace space = StreakSpace::World;
};

class MotionStreak : public Node {
public:
    // Returns null when the fade time or stroke width is not positive.
    static RefPtr<MotionStreak> create(float fadeSec, float minSegment, float strokeWidth,
                                       const Color3B& color, Texture* texture);
    // Same, with the texture loaded through the TextureCache (a missing file: one log line and
    // an untextured ribbon).
    static RefPtr<MotionStreak> create(float fadeSec, float minSegment, float strokeWidth,
                                       const Color3B& color, const std::string& textureFile);
    static RefPtr<MotionStreak> create(const StreakDef& def, Texture* texture);
    MotionStreak();
    ~MotionStreak() override;
    bool init(const StreakDef& def, Texture* texture);

    // Null draws an untextured ribbon. Retained.
    void setTexture(Texture* t);
    Texture* getTexture() const { return texture_; }
    void setBlendFunc(const BlendFunc& b) { def_.blend = b; }
    const BlendFunc& getBlendFunc() const { return def_.blend; }
    void setBlendAdditive(bool additive);
    void setFastMode(bool f) { def_.fastMode = f; }
    bool isFastMode() const { return def_.fastMode; }
    void setStrokeWidth(float w) { def_.strokeWidth = w; }
    float getStrokeWidth() const { return def_.strokeWidth; }
    float getFadeTime() const { return def_.fadeSec; }
    float getMinSegment() const { return def_.minSegment; }
    StreakSpace getSpace() const { return def_.space; }
    // The ribbon colour (the node colour); the alpha comes from each point's age.
    void setColor(const Color3B& c) override;

    // Forgets every recorded point (e.g. after a jump, so no segment bridges the gap).
    void reset();
    // Recorded points (not counting the live head).
    size_t getPointCount() const { return points_.size(); }
    size_t getPointCapacity() const { return capacity_; }
    // Position of recorded point i (0: oldest) in the streak's space (world, or the parent's) and
    // its remaining life in seconds.
    Vec2 getPoint(size_t i) const { return points_[i].pos; }
    float getPointLife(size_t i) const { return points_[i].life; }

    // Advances by `dt` seconds and hands the driving to the caller for good (see above).
    void update(float dt) override;
    // True once an owner drives the streak through `update`.
    bool isDrivenByOwner() const { return manual_; }
    void visit(Renderer* renderer, const Affine& parentTransform, uint8_t parentOpacity,
               const Color3B& parentColor) override;
    void draw(Renderer* renderer, const Affine& transform) override;
    void onEnter() override;
    void onExit() override;

private:
    void advance(float dt);
    struct Point {
        Vec2 pos;          // in the streak's space
        float life;        // seconds left
        Vec2 edgeL, edgeR; // fixed edge vertices (fast mode)
    };
    // Where the head is now, in the streak's space.
    Vec2 recordedPosition() const;
    void fixEdges(size_t i);

    StreakDef def_;
    RefPtr<Texture> texture_;
    std::vector<Point> points_;
    size_t capacity_ = 0;
    std::vector<Vertex> vertices_; // scratch, sized at init
    std::vector<uint16_t> indices_;
    bool manual_ = false;
    // Parent space: the parent the points were recorded under (compared, never followed), so a
    // streak moved to another parent starts afresh; and the parent's transform of this visit.
    const Node* recordedUnder_ = nullptr;
    Affine parentTransform_;
};

} // namespace orb

// KivSurprise: the containers, the per-frame pick-ups and rolls, and one unit's life.
//
// Random draws, per frame and container in key order: one roll when a period is over, and only
// after a successful roll one more for the point on the orbit (k = lrand48() % 20, so k = 0 and
// k = 19 both give the angle 0). A unit's show, spin and going-away actions are built once and
// replayed. Missing art never stops a game: a star without its skeleton is drawn with the heart
// image (one log line), a token without its image is an empty node of its size.
#include "arena/KivSurprise.h"

#include "core/KivHero.h"
#include "data/Design.h"
#include "data/Textures.h"

#include "base/Log.h"
#include "platform/KivSkeleton.h"
#include "render/ParticleSystem.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "skeleton/SkeletonFactory.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {
using Kiv::kWd;

// Each row is copied into its type's container by init. A roll comes once per period (seconds) and
// succeeds one time in chanceDivisor: a star has a 1 in 3 chance every 14 s, so one appears about
// every 42 s on average.
struct TypeRow {
    KivSurprise::TypeUnit type;
    float showTime;
    int chanceDivisor;
    float period;
    int count;
    GameEvent event;
};
constexpr TypeRow kTypes[] = {
    {KivSurprise::TypeUnit::Star, 5.0f, 3, 14.0f, 3, GameEvent::StarCollected},
    {KivSurprise::TypeUnit::SlowMotion, 6.0f, 3, 18.0f, 1, GameEvent::SlowMotionCollected},
};

// A node that draws nothing but has the unit's size, so the show scales stay finite.
orb::RefPtr<orb::Node> placeholder(float size) {
    auto node = orb::Node::create();
    node->setContentSize(orb::Size(size, size));
    // Centred, so the node's position is the middle of the unit, the point chekCross measures
    // from.
    node->setAnchorPoint(orb::Vec2(0.5f, 0.5f));
    return node;
}
} // namespace

// --- one unit ------------------------------------------------------------------------------

orb::RefPtr<KivSurprise::Unit> KivSurprise::Unit::create(TypeUnit type,
                                                         const orb::Color3B& colour) {
    return orb::createWithInit<Unit>(type, colour);
}

KivSurprise::Unit::Unit() = default;
KivSurprise::Unit::~Unit() = default;

// The order matters: the build call sets size, which shownScale_ needs, and buildShow comes last
// because it reads both shownScale_ and type.
bool KivSurprise::Unit::init(TypeUnit t, const orb::Color3B& c) {
    if (!orb::Node::init()) return false;
    type = t;
    free = true;
    colour = c;
    orb::RefPtr<orb::Node> visible = type == TypeUnit::Star ? buildStar() : buildToken();
    node = visible.get();
    const float contentWidth = node->getContentSize().width;
    // The scale at which the content is exactly size wide: size 60 over an image 120 wide gives
    // 0.5. Content without a width keeps 1 rather than dividing by zero.
    shownScale_ = contentWidth > 0 ? size / contentWidth : 1.0f;
    node->setVisible(false);
    addChild(node);

    auto ps = orb::ParticleSystem::create();
    // Set while the life is still 0, so all twelve leave in the first frame; the shortest life
    // (0.25 s) outlasts the 0.14 s emission, so none leaves again.
    ps->setTotalParticles(kBurstParticles);
    ps->setEmitterMode(orb::EmitterMode::Radius);
    ps->setStartRadius(0);
    ps->setStartRadiusVar(0);
    // With the variance of a quarter, the sparks end between 0.15 and 0.25 of kWd from the centre.
    const float endRadius = static_cast<float>(kWd * 0.1 * 2);
    ps->setEndRadius(endRadius);
    ps->setEndRadiusVar(endRadius * 0.25f);
    ps->setAngle(0);
    ps->setAngleVar(360);
    ps->setLife(0.45f);
    ps->setLifeVar(0.2f);
    ps->setDuration(0.14f);
    ps->setStartSize(static_cast<float>(kWd * 0.1 * 0.3));
    ps->setStartSizeVar(0);
    ps->setEndSize(0);
    ps->setEndSizeVar(0);
    const orb::Color4F sparks(colour, 1.0f);
    ps->setStartColor(sparks);
    ps->setStartColorVar(orb::Color4F{0, 0, 0, 0});
    ps->setEndColor(sparks);
    ps->setEndColorVar(orb::Color4F{0, 0, 0, 0});
    ps->setBlendAdditive(false);
    ps->setTexture(Kiv::Textures::get(Kiv::Textures::ID::Circle));
    // The unit keeps a plain pointer and replays this emitter in hideUnit, so it has to stay in
    // the tree after each burst.
    ps->setAutoRemoveOnFinish(false);
    ps->stopSystem();
    burst = ps.get();
    addChild(burst);

    away_ = orb::eased(orb::scaleTo(kShrinkSec, 0.0f), orb::Ease::SineOut);
    buildShow(static_cast<float>(kGrowSec + kShrinkSec)); // each show sets its own time
    return true;
}

orb::RefPtr<orb::Node> KivSurprise::Unit::buildStar() {
    size = static_cast<float>(kWd * 0.1 * 0.6);
    factory = std::make_unique<orb::skeleton::SkeletonFactory>();
    orb::RefPtr<orb::skeleton::ArmatureDisplay> display;
    if (factory->loadDragonBonesData("heart/Heart_ske.json", "") &&
        factory->loadTextureAtlasData("heart/Heart_tex.json", "", 0))
        display = factory->buildArmatureDisplay("Armature", "", "");
    orb::Sprite* body = nullptr;
    if (display) {
        if (orb::skeleton::Slot* slot = display->getArmature()->getSlot("body_1"))
            body = slot->getDisplay();
    }
    // The body's width is a divisor below, so an armature without a body image of some width falls
    // through to the plain heart.
    if (display && body && body->getContentSize().width > 0) {
        Kiv::Skeleton::smoothSlotTextures(*display);
        display->setScale(size / body->getContentSize().width);
        // The show scales against this size, so a grown star is `size` wide at its body.
        display->setContentSize(body->getContentSize());
        if (orb::skeleton::AnimationState* state = Kiv::Skeleton::fadeIn(*display, "loop"))
            state->setTimeScale(state->getTotalTime()); // one pass per second
        return display;
    }
    ORB_LOGW_ONCE("SURPRISE", "heart skeleton unavailable; stars are drawn as plain hearts");
    if (orb::Texture* heart = Kiv::Textures::get(Kiv::Textures::ID::Heart)) {
        auto sprite = orb::Sprite::createWithTexture(heart);
        sprite->setScale(size / sprite->getContentSize().width);
        return sprite;
    }
    return placeholder(size);
}

orb::RefPtr<orb::Node> KivSurprise::Unit::buildToken() {
    size = static_cast<float>(kWd * 0.1 * 0.8);
    orb::Texture* slow = Kiv::Textures::get(Kiv::Textures::ID::Slow);
    // An image with no width would make the scale below a division by zero, so it counts as
    // missing.
    if (slow && slow->getContentSize().width > 0) {
        auto sprite = orb::Sprite::createWithTexture(slow);
        sprite->setScale(size / sprite->getContentSize().width);
        return sprite;
    }
    ORB_LOGW_ONCE("SURPRISE", "sp/slow.png unavailable; the slow-motion token is unseen");
    return placeholder(size);
}

// Splits timeSec into growth, hold and shrink; only the hold varies. The first call builds the
// actions and later ones just change durations. timeSec must be at least kGrowSec + kShrinkSec, or
// the hold turns negative.
void KivSurprise::Unit::buildShow(float timeSec) {
    const double waitSec = double(timeSec) - kGrowSec - kShrinkSec;
    if (!show_) {
        orb::IntervalPtr wait = orb::delayTime(waitSec);
        showWait_ = wait.get();
        show_ = orb::sequence(
            {orb::eased(orb::scaleTo(kGrowSec, shownScale_), orb::Ease::BounceOut), wait,
             orb::eased(orb::scaleTo(kShrinkSec, 0.0f), orb::Ease::ElasticIn, 0.3f),
             orb::callFunc([this] { hideUnit(); })});
        // The token waits out its growth, turns by kSpinDeg during the hold and stands still while
        // it shrinks. The turn therefore shares the hold's duration and must change with it.
        if (type == TypeUnit::SlowMotion) {
            orb::IntervalPtr turn = orb::rotateBy(waitSec, kSpinDeg);
            spinTurn_ = turn.get();
            spin_ = orb::sequence({orb::delayTime(kGrowSec), turn});
        }
    }
    orb::setDuration(showWait_, waitSec);
    if (spinTurn_) orb::setDuration(spinTurn_, waitSec);
    showBuiltFor_ = timeSec;
}

// Does nothing for a unit already out. A free unit may still be shrinking from its last hideUnit,
// so its actions are stopped before the show starts; otherwise two actions would drive the scale
// at once.
void KivSurprise::Unit::showUnit(float timeSec, const orb::Vec2& point) {
    if (!free) return;
    if (timeSec != showBuiltFor_) buildShow(timeSec);
    free = false;
    // The growth starts from the current scale, which may be anything left over from an
    // interrupted shrink.
    node->setScale(0);
    node->setVisible(true);
    node->setPosition(point);
    node->stopAllActions();
    node->runAction(show_.get());
    if (spin_) node->runAction(spin_.get());
}

// Reached from the end of show_ or from a pick-up. On a pick-up, stopping the actions also cancels
// the callback at the end of show_, which would otherwise burst a second time. After a full show
// the scale is already 0, so only the burst is seen.
void KivSurprise::Unit::hideUnit() {
    node->stopAllActions();
    node->runAction(away_.get());
    // Node and burst are both children of the unit, so the position carries over unconverted.
    burst->setPosition(node->getPosition());
    burst->setVisible(true);
    burst->resetSystem();
    // Free at once, while the shrink and the burst still play; a new show may cut the shrink
    // short.
    free = true;
}

// Circle against circle, using the full size even while the unit grows or shrinks. With size 60
// and radius 20 the reach is 50: a distance of 49 is a hit, exactly 50 is not. A hit frees the
// unit, so each show is collected at most once.
bool KivSurprise::Unit::chekCross(const orb::Vec2& point, float radius) {
    if (free) return false;
    if ((node->getPosition() - point).length() < size * 0.5f + radius) {
        hideUnit();
        return true;
    }
    return false;
}

// --- a container ---------------------------------------------------------------------------

bool KivSurprise::ContUnit::nextStep(float dt) {
    // The overrun is dropped at the reset, so even a very long frame gives a single roll.
    elapsed += dt;
    if (elapsed > period) {
        elapsed = 0;
        return lrand48() % chanceDivisor == 0;
    }
    return false;
}

// Takes the first free unit in building order; when all are out, the successful roll is lost.
void KivSurprise::ContUnit::showUnit(const orb::Vec2& point) {
    for (Unit* unit : units) {
        if (unit->free) {
            unit->showUnit(showTime, point);
            return;
        }
    }
}

// --- the bonus units -------------------------------------------------------------------------

orb::RefPtr<KivSurprise> KivSurprise::create(KivHero* hero) {
    return orb::createWithInit<KivSurprise>(hero);
}

KivSurprise::KivSurprise() = default;
KivSurprise::~KivSurprise() = default;

bool KivSurprise::init(KivHero* hero) {
    if (!orb::Node::init()) return false;
    hero_ = hero;
    for (const TypeRow& row : kTypes) {
        ContUnit& c = containers[row.type];
        c.showTime = row.showTime;
        c.chanceDivisor = row.chanceDivisor;
        c.period = row.period;
        c.count = row.count;
        c.event = row.event;
        c.colour = orb::Color3B::WHITE;
        c.elapsed = 0;
    }
    // A second pass, so units are built in key order whatever the order of the table. The tree
    // owns them; the container keeps plain pointers.
    for (auto& [type, c] : containers) {
        for (int i = 0; i < c.count; ++i) {
            auto unit = Unit::create(type, c.colour);
            if (!unit) return false;
            addChild(unit.get());
            c.units.push_back(unit.get());
        }
    }
    scheduleUpdate();
    return true;
}

void KivSurprise::onNotify(GameEvent, json98::Json) {}

// Pick-ups run before rolls, so a unit collected in this frame can be shown again in it, and a new
// one is first tested in the next. Without a hero neither pick-ups nor timers run.
void KivSurprise::update(float dt) {
    if (!hero_) return;
    const orb::Vec2 ship = hero_->getPosition();
    const float radius = hero_->getCollisionRadius();
    for (auto& [type, c] : containers) {
        for (Unit* unit : c.units) {
            // Positions are compared unconverted, so this layer and the hero's parent must share
            // one coordinate space.
            if (unit->chekCross(ship, radius)) notify(c.event, json98::Json(0));
        }
    }
    const orb::Vec2 centre = hero_->getOrbitCenter();
    const double orbit = hero_->getOrbitRadius();
    for (auto& [type, c] : containers) {
        if (!c.nextStep(dt)) continue;
        const long k = lrand48() % 20;
        // Twenty steps over the full circle: k = 5 gives 5/19 of a turn, about 1.65 rad or 95°.
        // The point is fixed here and does not follow later changes of the orbit.
        const float a = static_cast<float>(k) / 19.0f * 2.0f * std::numbers::pi_v<float>;
        c.showUnit(orb::Vec2(static_cast<float>(centre.x + orbit * std::cos(double(a))),
                             static_cast<float>(centre.y + orbit * std::sin(double(a)))));
    }
}

void KivSurprise::pause() {
    // The base version is named for this node because n->pause() would call this override again
    // without end.
    walk([this](orb::Node* n) { n == this ? orb::Node::pause() : n->pause(); });
}

void KivSurprise::resume() {
    walk([this](orb::Node* n) { n == this ? orb::Node::resume() : n->resume(); });
}

// KivSteerHint: the drawing and the steered-time count.
//
// Everything is built once in init: two labels and one DrawNode (the keys or the halves); the
// whole node fades as one (cascaded opacity). Sizes follow the HUD's (m = W / 9). The settings
// file is written at most a few times a game (a death, the end, leaving), never per frame.
#include "ui/KivSteerHint.h"

#include "data/Design.h"
#include "data/GD.h"

#include "platform/Application.h"
#include "render/DrawNode.h"
#include "render/Label.h"
#include "scene/Action.h"
#include "scene/Director.h"

#include <cmath>
#include <vector>

namespace {
using Kiv::kW;
constexpr float kM = kW / 9.0f;
constexpr const char* kFont = "fonts/TitilliumWeb-SemiBold.ttf";
const orb::Color4F kLine(0.55f, 0.9f, 1.0f, 0.9f);
const orb::Color4F kFill(0.55f, 0.9f, 1.0f, 0.12f);

// An arrow head pointing left (-1) or right (+1), centred on `c`.
void drawArrow(orb::DrawNode& d, orb::Vec2 c, float size, float side) {
    const orb::Vec2 tri[] = {c + orb::Vec2(side * size * 0.5f, 0),
                             c + orb::Vec2(-side * size * 0.35f, size * 0.45f),
                             c + orb::Vec2(-side * size * 0.35f, -size * 0.45f)};
    d.drawSolidPoly(tri, 3, kLine);
}

// A key cap: a rounded square outline with a faint fill.
void drawKey(orb::DrawNode& d, orb::Vec2 c, float size) {
    const float h = size * 0.5f, r = size * 0.18f;
    std::vector<orb::Vec2> outline;
    const orb::Vec2 corners[] = {
        {h - r, h - r}, {-h + r, h - r}, {-h + r, -h + r}, {h - r, -h + r}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 4; ++i) {
            const float a = (float(k) + float(i) / 4.0f) * 1.5707963f;
            outline.push_back(c + corners[k] + orb::Vec2(r * std::cos(a), r * std::sin(a)));
        }
    d.drawPolygon(outline, kFill, 1.5f, kLine);
}
} // namespace

KivSteerHint::Look KivSteerHint::lookForThisMachine() {
    const orb::Application* app = orb::Application::getInstance();
    return app && app->hasTouchScreen() ? Look::Halves : Look::Keys;
}

orb::RefPtr<KivSteerHint> KivSteerHint::create(Look look, orb::Vec2 center, float radius) {
    return orb::createWithInit<KivSteerHint>(look, center, radius);
}

KivSteerHint::KivSteerHint() = default;
KivSteerHint::~KivSteerHint() = default;

bool KivSteerHint::init(Look look, orb::Vec2 center, float radius) {
    if (!orb::Node::init()) return false;
    look_ = look;
    setCascadeOpacityEnabled(true);
    orb::Director* director = orb::Director::getInstance();
    const orb::Vec2 o = director->getVisibleOrigin();
    const orb::Size v = director->getVisibleSize();
    const float cx = o.x + 0.5f * v.width;
    // Inside the orbit, under the boss, where the eye already is at the start.
    const float y = center.y - 0.55f * radius;

    auto draw = orb::DrawNode::create(1.5f);
    if (!draw) return false;
    addChild(draw.get());
    float leftX = cx - 0.5f * radius, rightX = cx + 0.5f * radius;
    if (look == Look::Keys) {
        const float key = 0.75f * kM;
        const float keyX = 0.86f * radius;
        for (float side : {-1.0f, 1.0f}) {
            const orb::Vec2 c(cx + side * keyX, y);
            drawKey(*draw, c, key);
            drawArrow(*draw, c, 0.45f * key, side);
        }
        leftX = cx - 0.45f * radius;
        rightX = cx + 0.45f * radius;
    } else {
        // The two halves as the game splits them: at the middle of what is on screen.
        const float inset = 0.15f * kM;
        for (float side : {-1.0f, 1.0f}) {
            const float x0 = side < 0 ? o.x + inset : cx + inset;
            const float x1 = side < 0 ? cx - inset : o.x + v.width - inset;
            const orb::Vec2 box[] = {{x0, o.y + inset},
                                     {x1, o.y + inset},
                                     {x1, o.y + v.height - inset},
                                     {x0, o.y + v.height - inset}};
            draw->drawPolygon(box, 4, kFill, 1.5f, kLine);
            drawArrow(*draw, {0.5f * (x0 + x1), y - 0.8f * kM}, 0.5f * kM, side);
        }
        leftX = o.x + 0.25f * v.width;
        rightX = o.x + 0.75f * v.width;
    }
    const struct {
        const char* text;
        float x;
    } labels[] = {{"HOLD LEFT", leftX}, {"HOLD RIGHT", rightX}};
    for (const auto& l : labels) {
        auto label = orb::Label::createWithTTF(l.text, kFont, 0.5f * kM);
        if (!label) continue; // no font: the keys or halves still say it
        label->setTextColor(orb::Color4B(220, 245, 255, 255));
        label->setPosition(l.x, y);
        addChild(label.get());
    }
    // A slow pulse draws the eye without hurrying anyone.
    runAction(orb::repeatForever(orb::sequence({orb::fadeTo(0.7, 150), orb::fadeTo(0.7, 255)})));
    scheduleUpdate();
    return true;
}

void KivSteerHint::onNotify(GameEvent event, json98::Json) {
    switch (event) {
    case GameEvent::HeroMoving:
        moving_ = true;
        if (!fading_) {
            fading_ = true;
            stopAllActions();
            runAction(orb::sequence({orb::fadeTo(kFadeSec, 0), orb::hide()}));
        }
        break;
    case GameEvent::HeroStopped: moving_ = false; break;
    case GameEvent::HeroKilled: save(); break; // the player may well leave now
    case GameEvent::GameEnd:
        moving_ = false;
        stopAllActions();
        setVisible(false); // the end panel's turn
        save();
        break;
    default: break;
    }
}

void KivSteerHint::update(float dt) {
    if (moving_) steeredSec_ += double(dt);
}

void KivSteerHint::onExit() {
    save();
    orb::Node::onExit();
}

void KivSteerHint::save() {
    if (steeredSec_ <= savedSec_) return;
    Kiv::GD::Shared::getInstance()->getSettings().addSteeredSec(steeredSec_ - savedSec_);
    savedSec_ = steeredSec_;
}

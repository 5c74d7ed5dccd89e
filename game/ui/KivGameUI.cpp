// KivGameUI: HUD layout, score growth, levels with their banner, star slots, slow-motion line,
// the revive decision and the end panel.
//
// Layout units: W = 360 (design width), fs = int(W × 0.1) = 36, O / V = the visible origin and
// size. Labels come from the two TTF files; without a font the label is left out and only its
// text is kept, so headless runs without fonts behave the same. Saved values ("SCORE",
// "CNT_STARS") go through Kiv::GD, achievements and the leaderboard through KivServices, sounds
// through KivGameSounds, the share text through KivHost. End panel units: m = W / 9, d = 1.5 m.
#include "ui/KivGameUI.h"

#include "data/Design.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "platform/KivServices.h"
#include "render/DrawNode.h"
#include "render/Label.h"
#include "render/LayerColor.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Scheduler.h"
#include "ui/Jitter.h"
#include "ui/KivToast.h"
#include "ui/MISpriteSimple.h"
#include "ui/MenuFocus.h"
#include "ui/ScreenFit.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace {
using Kiv::kWd;
const int kFs = static_cast<int>(kWd * 0.1);
constexpr const char* kFontSemiBold = "fonts/TitilliumWeb-SemiBold.ttf";
constexpr const char* kFontBlack = "fonts/TitilliumWeb-Black.ttf";
constexpr int kSlotCount = 10;

std::string format(const char* fmt, int v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

int savedInt(const char* key) {
    return Kiv::GD::Shared::getInstance()->getSaved().get(key).asInt();
}

// Registry texture 24 ("sp/heart.png"); null before the registry is loaded or without the image.
orb::Texture* starSlotTexture() { return Kiv::Textures::get(Kiv::Textures::ID::Heart); }

orb::RefPtr<orb::Label> makeLabel(const std::string& text, const char* font, float size) {
    // Without the font the engine has logged why; the label is simply left out.
    return orb::Label::createWithTTF(text, font, size);
}
} // namespace

// --- creation ------------------------------------------------------------------------------

orb::RefPtr<KivGameUI> KivGameUI::create() { return orb::createWithInit<KivGameUI>(); }

KivGameUI::KivGameUI() = default;
KivGameUI::~KivGameUI() = default;

bool KivGameUI::init() {
    if (!orb::Node::init()) return false;
    gameOver = 1;
    const float fs = float(kFs);

    auto ui = orb::Node::create();
    uiNode = ui.get();
    uiNode->setCascadeOpacityEnabled(true);
    addChild(uiNode);

    // Every position is the visible area's (layoutHud), so it is set there.
    // 1. Score, top-right corner inset by 0.7 fs.
    score = Score{};
    if (auto l = makeLabel("0", kFontSemiBold, fs)) {
        l->setTextColor(orb::Color4B(255, 255, 255, 255));
        l->setAnchorPoint(orb::Vec2(1.0f, 0.5f));
        score.label = l.get();
        uiNode->addChild(l.get());
    }
    // 2. Best score, read once: it does not change during the game.
    const std::string best = format("HIGHSCORE %d", savedInt("SCORE"));
    if (auto l = makeLabel(best, kFontSemiBold, fs * 0.3f)) {
        l->setTextColor(orb::Color4B(255, 255, 255, 255));
        l->setAnchorPoint(orb::Vec2(1.0f, 0.5f));
        score.highscoreLabel = l.get();
        uiNode->addChild(l.get());
    }

    // 3. Star slots from the top-left corner inset by 0.7 fs; ten exist, maxStars show.
    stars = Stars{};
    stars.slotSpacing = fs * 0.6f;
    const int owned = savedInt("CNT_STARS");
    orb::Texture* heart = starSlotTexture();
    orb::Texture* outline = Kiv::Textures::get(Kiv::Textures::ID::HeartEmpty);
    for (int i = 0; i < kSlotCount; ++i) {
        stars.slotPositions.push_back(orb::Vec2());
        stars.filled.push_back(i < owned);
        auto slot = heart ? orb::Sprite::createWithTexture(heart) : orb::Sprite::create();
        if (heart && heart->getPixelsWide() > 0)
            slot->setScale(stars.slotSpacing / float(heart->getPixelsWide()) * 0.8f);
        slot->setVisible(i < stars.maxStars);
        slot->setColor(i < owned ? orb::Color3B::WHITE : orb::Color3B::BLACK);
        orb::Sprite* line = nullptr;
        if (auto o = heart && outline ? orb::Sprite::createWithTexture(outline) : nullptr) {
            const orb::Size cs = slot->getContentSize();
            o->setPosition(cs.width * 0.5f, cs.height * 0.5f);
            o->setScale(float(heart->getPixelsWide()) /
                        float(std::max(1, outline->getPixelsWide())));
            o->setOpacity(i < owned ? 0 : 255);
            line = o.get();
            slot->setCascadeOpacityEnabled(true); // the outline fades with the HUD, untinted
            slot->addChild(line, 1);
        }
        stars.outlines.push_back(line);
        stars.slots.push_back(slot.get());
        uiNode->addChild(slot.get());
    }

    // 4. Level banner, above the centre by half the design width plus fs.
    level = Level{};
    if (auto l = makeLabel("LEVEL", kFontBlack, 2.0f * fs)) {
        l->setTextColor(orb::Color4B(255, 255, 255, 255));
        l->setAnchorPoint(orb::Vec2(0.5f, 0.5f));
        l->setOpacity(0);
        level.label = l.get();
        uiNode->addChild(l.get());
    }
    level.text = "LEVEL";

    // 5. Slow-motion line.
    auto line = orb::DrawNode::create(2.0f);
    lineSlow.drawNode = line.get();
    line->reserve(8, 4); // the track and the remaining part, two rectangles
    uiNode->addChild(line.get());

    layoutHud();
    scheduleUpdate();
    return true;
}

void KivGameUI::layout() {
    layoutHud();
    if (endMenu.built) layoutEndMenu();
}

void KivGameUI::layoutHud() {
    orb::Director* director = orb::Director::getInstance();
    const orb::Vec2 o = director->getVisibleOrigin();
    const orb::Size v = director->getVisibleSize();
    const float fs = float(kFs);
    const orb::Vec2 scorePos(o.x + v.width - 0.7f * fs, o.y + v.height - 0.7f * fs);
    if (score.label) score.label->setPosition(scorePos);
    if (score.highscoreLabel) score.highscoreLabel->setPosition(scorePos - orb::Vec2(0, 0.8f * fs));
    const orb::Vec2 base(o.x + 0.7f * fs, o.y + v.height - 0.7f * fs);
    for (size_t i = 0; i < stars.slots.size(); ++i) {
        stars.slotPositions[i] = base + orb::Vec2(float(i) * stars.slotSpacing, 0);
        stars.slots[i]->setPosition(stars.slotPositions[i]);
    }
    if (level.label)
        level.label->setPosition(o.x + 0.5f * v.width,
                                 float(o.y + 0.5 * v.height + 0.5 * kWd + fs));
}

void KivGameUI::onEnter() {
    orb::Node::onEnter();
    viewWatch_.start([this] { layout(); });
}

void KivGameUI::onExit() {
    viewWatch_.stop();
    orb::Node::onExit();
}

// --- per frame and events ------------------------------------------------------------------

void KivGameUI::update(float dt) {
    if (gameOver != 1) score.update(dt, this);
}

void KivGameUI::onNotify(GameEvent event, json98::Json payload) {
    switch (event) {
    case GameEvent::HeroMoving: score.moving = true; break;
    case GameEvent::HeroStopped: score.moving = false; break;
    case GameEvent::AbilityEnd: {
        const int prev = Kiv::GD::Shared::getInstance()->getStatic().level;
        level.incCntAbilities();
        if (Kiv::GD::Shared::getInstance()->getStatic().level != prev)
            notify(GameEvent::LevelUp, json98::Json(0));
        break;
    }
    case GameEvent::StarCollected: stars.addStar(1); break;
    case GameEvent::SlowMotionStarted: lineSlow.startLineSlow(payload["dt"].float_value()); break;
    case GameEvent::HeroKilled:
        if (stars.getStarsForRevive()) {
            notify(GameEvent::HeroRevive, json98::Json(0));
            showRevive();
        } else {
            notify(GameEvent::GameEnd, json98::Json(0));
        }
        break;
    case GameEvent::GameEnd:
        gameOver = 1;
        // One panel per game: a second GameEnd would count the record up twice.
        if (!endMenu.built) {
            showEndMenu(); // first, so that its best figure is the one before this game
            fixResult();
        }
        if (endMenuShown) endMenuShown();
        break;
    default: break;
    }
}

void KivGameUI::hideUIGame() { uiNode->runAction(orb::fadeTo(0.3, 0)); }

void KivGameUI::showRevive() {
    const orb::Vec2 ship =
        shipAt ? convertToNodeSpace(shipAt()) : orb::Vec2(float(kWd) * 0.5f, float(kWd));
    // The star just spent sits in the first slot now empty.
    const int spent = savedInt("CNT_STARS");
    if (spent >= 0 && spent < int(stars.slots.size()) && stars.slots[size_t(spent)]) {
        const orb::Sprite* slot = stars.slots[size_t(spent)];
        orb::Texture* texture = starSlotTexture();
        if (auto heart = texture ? orb::Sprite::createWithTexture(texture) : nullptr) {
            heart->setScale(slot->getScale());
            heart->setPosition(stars.slotPositions[size_t(spent)]);
            addChild(heart.get(), kReviveZ);
            heart->runAction(
                orb::eased(orb::moveTo(kReviveFlightSec, ship), orb::Ease::SineInOut).get());
            heart->runAction(orb::scaleTo(kReviveFlightSec, slot->getScale() * 2.5f).get());
            heart->runAction(
                orb::sequence({orb::delayTime(kReviveFlightSec * 0.6),
                               orb::fadeTo(kReviveFlightSec * 0.4, 0), orb::removeSelf()})
                    .get());
        }
    }
    Kiv::UI::showToast(this, "REVIVE", ship + orb::Vec2(0, 0.12f * float(kWd)));
    // The bells of a star: the star that saved the ship.
    KivGameSounds::getInstance()->play("star");
}

// --- end of the game -----------------------------------------------------------------------

std::string KivGameUI::shareText(int score, const std::string& storeLink) {
    return format("BEAT THIS: I just scored %d on #VELTRANIX ", score) + "\n" + storeLink;
}

void KivGameUI::showEndMenu() {
    orb::Director* director = orb::Director::getInstance();
    const float m = float(kWd) / 9.0f;
    const float d = 1.5f * m;
    endMenu = EndMenu{};
    endMenu.built = true;
    endMenu.score = static_cast<int>(score.total);
    endMenu.best = savedInt("SCORE");
    endMenu.record = endMenu.best < endMenu.score;

    // 1-2. A death in slow motion must not slow the panel; the in-game HUD goes.
    director->getScheduler()->setTimeScale(1.0f);
    hideUIGame();

    // 3. Backdrop.
    auto backdrop = orb::Layer::create();
    backdrop->setCascadeOpacityEnabled(true);
    backdrop->setOpacity(0);
    backdrop->addChild(orb::LayerColor::create(orb::Color4B(0, 0, 0, 170)).get());
    backdrop->runAction(orb::fadeTo(0.3, 255));
    endMenu.backdrop = backdrop.get();
    addChild(backdrop.get());

    // Every position and scale is set by layoutEndMenu, for the view's shape.
    // 4. Title; its letters close in from far apart.
    if (auto title = makeLabel("GAME OVER", kFontBlack, d)) {
        title->setTextColor(orb::Color4B(255, 240, 235, 255));
        title->setLetterSpacing(float(kWd * 0.1 * 7));
        orb::Label* t = title.get();
        runAction(orb::eased(orb::valueTween(0.78, float(kWd * 0.1 * 7), 0.0f,
                                             [t](float v) { t->setLetterSpacing(v); }),
                             orb::Ease::ExponentialOut));
        endMenu.title = t;
        addChild(t);

        // 5. Two glitch copies behind the backdrop, jittering around the title (layoutEndMenu).
        const struct {
            orb::Color3B color;
            orb::Label** slot;
        } copies[] = {
            {orb::Color3B(255, 0, 100), &endMenu.glitchRed},
            {orb::Color3B(10, 100, 255), &endMenu.glitchBlue},
        };
        for (const auto& c : copies) {
            auto copy = makeLabel("GAME OVER", kFontBlack, d);
            if (!copy) continue;
            copy->setBlendFunc(orb::BlendFunc::ADDITIVE);
            // Reduced flashing keeps the additive copies dim.
            copy->setColor(Kiv::GD::Shared::getInstance()->getSettings().flashColor(
                orb::Color3B(0, 0, 0), c.color));
            *c.slot = copy.get();
            addChild(copy.get(), -1);
        }
    }

    // 6. Score block, left-aligned.
    const float small = float(static_cast<int>(m * 0.7f));
    const float big = float(static_cast<int>(2.0f * m));
    endMenu.bestText = format("%d", endMenu.best);
    const struct {
        std::string text;
        float size;
        orb::Label** slot;
    } rows[] = {
        {"SCORE", small, &endMenu.scoreTitle},
        {format("%d", endMenu.score), big, &endMenu.scoreLabel},
        {"BEST", small, &endMenu.bestTitle},
        {endMenu.bestText, big, &endMenu.bestLabel},
    };
    for (const auto& r : rows) {
        auto l = makeLabel(r.text, kFontSemiBold, r.size);
        if (!l) continue;
        l->setTextColor(orb::Color4B(255, 255, 255, 255));
        l->setAnchorPoint(orb::Vec2(0.0f, 0.5f));
        *r.slot = l.get();
        addChild(l.get());
    }

    // 7. A new record: the best figure counts up to the score and blinks red and white. The
    // count runs on the HUD so that it goes on without the label's font.
    if (endMenu.record) {
        EndMenu* menu = &endMenu;
        runAction(orb::valueTween(2.0, float(endMenu.best), float(endMenu.score), [menu](float v) {
            menu->bestText = format("%d", static_cast<int>(v));
            if (menu->bestLabel) menu->bestLabel->setString(menu->bestText);
        }));
        if (endMenu.bestLabel)
            endMenu.bestLabel->runAction(
                orb::repeatForever(orb::sequence({orb::tintTo(0.4, orb::Color3B(255, 0, 0)),
                                                  orb::tintTo(0.4, orb::Color3B::WHITE)}))
                    .get());
    }

    // 8. Buttons on one row; they act on the figures of this moment.
    const int score = endMenu.score;
    const int best = std::max(endMenu.best, endMenu.score);
    using TID = Kiv::Textures::ID;
    const struct {
        TID texture;
        bool animated;
        orb::MenuItem::Callback action;
        Kiv::UI::MISpriteSimple** slot;
    } buttons[] = {
        {TID::BtnRepeat, false,
         [this](orb::MenuItem*) { notify(GameEvent::GameReplay, json98::Json(0)); },
         &endMenu.replay},
        {TID::BtnCrown, true,
         [best](orb::MenuItem*) {
             using LB = KivServices::GooglePlay::ID_LB;
             auto& play = KivServices::getInstance()->getGooglePlay();
             play.lb_submitScore(LB::Best, best);
             play.lb_showLeaderboard(LB::Best);
         },
         &endMenu.leaderboard},
        {TID::BtnShare, true,
         [this, score](orb::MenuItem*) {
             // The word goes just above the share button, wherever the layout put it.
             const orb::Vec2 at = endMenu.share ? endMenu.share->getPosition() +
                                                      orb::Vec2(0, 1.1f * float(kWd) / 9.0f)
                                                : orb::Vec2();
             Kiv::UI::shareWithToast(
                 shareText(score, Kiv::GD::Shared::getInstance()->getConst().settings.storeLink),
                 this, at);
         },
         &endMenu.share},
    };
    for (const auto& b : buttons) {
        orb::Texture* texture = Kiv::Textures::get(b.texture);
        auto button = Kiv::UI::MISpriteSimple::create(texture, b.action, b.animated);
        if (!button) continue;
        *b.slot = button.get();
        addChild(button.get());
    }
    layoutEndMenu();
    if (endMenu.replay)
        endMenu.replay->runAction(
            orb::repeatForever(
                orb::sequence({orb::delayTime(1.0),
                               orb::eased(orb::rotateBy(2.0, 360.0f), orb::Ease::BounceOut)}))
                .get());

    // Keyboard and gamepad: the arrows move between the three buttons, Enter presses one; the
    // focus starts on replay.
    std::vector<orb::MenuItem*> items;
    for (Kiv::UI::MISpriteSimple* b : {endMenu.share, endMenu.replay, endMenu.leaderboard})
        if (b) items.push_back(b->item);
    auto focus = orb::MenuFocus::create();
    focus->setItems(items);
    if (endMenu.replay) focus->setFocused(endMenu.replay->item);
    endMenu.focus = focus.get();
    addChild(focus.get());
}

void KivGameUI::layoutEndMenu() {
    const Kiv::UI::ScreenFit fit = Kiv::UI::ScreenFit::current();
    const float m = float(kWd) / 9.0f;
    const float d = 1.5f * m;
    if (endMenu.title) {
        const orb::Vec2 at = fit.at(4.5f * m, 13.0f * m);
        endMenu.title->setPosition(at);
        endMenu.title->setScale(fit.s);
        const float k = float(kWd * 0.1 * 0.07);
        const struct {
            orb::Label* copy;
            orb::Vec2 offsets[4];
        } copies[] = {
            {endMenu.glitchRed, {{k, -k}, {-k, k}, {k, k}, {-k, -k}}},
            {endMenu.glitchBlue, {{k, k}, {-k, -k}, {k, -k}, {-k, k}}},
        };
        for (const auto& c : copies) {
            if (!c.copy) continue;
            c.copy->setScaleX(endMenu.title->getScaleX());
            c.copy->setScaleY(endMenu.title->getScaleY());
            c.copy->setPosition(at);
            c.copy->stopAllActions();
            Kiv::UI::jitter(*c.copy, at, c.offsets, 0.05);
        }
    }
    const struct {
        orb::Label* label;
        orb::Vec2 point;
    } rows[] = {
        {endMenu.scoreTitle, {2 * m, 11 * m}},
        {endMenu.scoreLabel, {2 * m, 9.5f * m}},
        {endMenu.bestTitle, {2 * m, 8 * m}},
        {endMenu.bestLabel, {2 * m, 6.5f * m}},
    };
    for (const auto& r : rows) {
        if (!r.label) continue;
        r.label->setPosition(fit.at(r.point));
        r.label->setScale(fit.s);
    }
    const struct {
        Kiv::UI::MISpriteSimple* button;
        float width, x;
    } buttons[] = {
        {endMenu.replay, 1.5f * d, 4.5f * m},
        {endMenu.leaderboard, d, 4.5f * m + 2.5f * m},
        {endMenu.share, d, 4.5f * m - 2.5f * m},
    };
    for (const auto& b : buttons) {
        if (!b.button) continue;
        const auto* image = dynamic_cast<const orb::Sprite*>(b.button->item->getNormalImage());
        const orb::Texture* texture = image ? image->getTexture() : nullptr;
        if (texture && texture->getPixelsWide() > 0)
            b.button->setScale(b.width / float(texture->getPixelsWide()) * fit.s);
        b.button->setPosition(fit.at(b.x, 3.5f * m));
    }
}

void KivGameUI::fixResult() {
    const int s = static_cast<int>(score.total);
    if (savedInt("SCORE") < s)
        Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", orb::Value(s));
    // Every game's result goes to the leaderboard, so a list of best runs (the desktop's local
    // one) sees each game, not only the best re-sent by the menu and the leaderboard button.
    KivServices::getInstance()->getGooglePlay().lb_submitScore(KivServices::GooglePlay::ID_LB::Best,
                                                               s);
}

// --- score ---------------------------------------------------------------------------------

void KivGameUI::Score::update(float dt, KivSubject* subject) {
    if (!moving) return;
    const float old = total;
    total = old + dt * pointsPerSecond;
    if (static_cast<int>(total) > static_cast<int>(old)) {
        text = format("%d", static_cast<int>(total));
        if (label) label->setString(text);
        json98::Json payload;
        payload["score"] = json98::Json(double(total));
        if (subject) subject->notify(GameEvent::ScoreChanged, std::move(payload));
    }
}

// --- stars ---------------------------------------------------------------------------------

void KivGameUI::Stars::addStar(int n) {
    int count = savedInt("CNT_STARS") + n;
    if (count > maxStars) count = maxStars;
    Kiv::GD::Shared::getInstance()->getSaved().set("CNT_STARS", orb::Value(count));
    updateVisibleStars();
    KivGameSounds::getInstance()->play("star"); // also when the count was already full
}

bool KivGameUI::Stars::getStarsForRevive() {
    const int c = savedInt("CNT_STARS");
    if (c < 1) return false;
    Kiv::GD::Shared::getInstance()->getSaved().set("CNT_STARS", orb::Value(c - 1));
    updateVisibleStars();
    return true;
}

void KivGameUI::Stars::updateVisibleStars() {
    const int c = savedInt("CNT_STARS");
    for (int i = 0; i < maxStars && i < int(slots.size()); ++i) {
        orb::Sprite* outline = i < int(outlines.size()) ? outlines[i] : nullptr;
        if (filled[i] && i >= c) {
            filled[i] = false;
            slots[i]->runAction(orb::tintTo(0.3, orb::Color3B::BLACK));
            if (outline) outline->runAction(orb::fadeTo(0.3, 255));
        } else if (!filled[i] && i < c) {
            filled[i] = true;
            slots[i]->runAction(orb::tintTo(0.3, orb::Color3B::WHITE));
            if (outline) outline->runAction(orb::fadeTo(0.3, 0));
        }
    }
}

// --- level ---------------------------------------------------------------------------------

void KivGameUI::Level::incCntAbilities() {
    if (finishedAbilities % 3 == 0) {
        int& lvl = Kiv::GD::Shared::getInstance()->getStatic().level;
        lvl += 1;
        using ACH = KivServices::GooglePlay::ID_ACH;
        auto& play = KivServices::getInstance()->getGooglePlay();
        switch (lvl) {
        case 3: play.ach_unlockAchievement(ACH::Level3); break;
        case 5: play.ach_unlockAchievement(ACH::Level5); break;
        case 10: play.ach_unlockAchievement(ACH::Level10); break;
        case 13: play.ach_unlockAchievement(ACH::Level13); break;
        case 15: play.ach_unlockAchievement(ACH::Level15); break;
        default: break;
        }
        playBanner();
    }
    finishedAbilities += 1;
}

void KivGameUI::Level::playBanner() {
    text = format("LEVEL %d", Kiv::GD::Shared::getInstance()->getStatic().level);
    KivGameSounds::getInstance()->play("next_level");
    if (!label) return;
    label->setString(text);
    label->setBlendFunc(orb::BlendFunc::ADDITIVE);
    label->setOpacity(0);
    label->setVisible(true);
    label->runAction(orb::sequence(
        {orb::fadeTo(0.4, 200), orb::delayTime(1.6), orb::fadeTo(0.2, 0), orb::hide()}));
    orb::Label* l = label;
    // Starts stretched to twice its width with wide spacing and contracts to normal; the
    // vertical scale is left alone.
    label->runAction(orb::eased(orb::valueTween(0.8, 300.0f, 0.0f,
                                                [l](float value) {
                                                    l->setLetterSpacing(value);
                                                    l->setScaleX(value / 300.0f + 1.0f);
                                                }),
                                orb::Ease::ExponentialOut));
}

// --- slow-motion line ----------------------------------------------------------------------

void KivGameUI::LineSlow::startLineSlow(float dt) {
    if (!drawNode) return;
    drawNode->stopAllActions(); // a new slow motion restarts the line full
    if (!drain) {
        LineSlow* self = this;
        orb::DrawNode* node = drawNode;
        orb::IntervalPtr tween =
            orb::valueTween(dt, 1.0f, 0.0f, [self](float v) { self->drawLine(v); });
        drainTween = tween.get();
        drain = orb::sequence({tween, orb::callFunc([node] { node->clear(); })});
    }
    orb::setDuration(drainTween, dt);
    drawNode->runAction(drain.get());
}

void KivGameUI::LineSlow::drawLine(float v) {
    orb::Director* director = orb::Director::getInstance();
    const orb::Vec2 o = director->getVisibleOrigin();
    const orb::Size vs = director->getVisibleSize();
    drawNode->clear();
    const float h = static_cast<float>(kWd * 0.1 * 0.1);
    const float y0 = o.y + vs.height - h;
    drawNode->drawSolidRect(orb::Vec2(o.x, y0), orb::Vec2(o.x + vs.width, y0 + h),
                            orb::Color4F(0 / 255.0f, 20 / 255.0f, 30 / 255.0f, 130 / 255.0f));
    drawNode->drawSolidRect(orb::Vec2(o.x, y0), orb::Vec2(o.x + vs.width * v, y0 + h),
                            orb::Color4F(153 / 255.0f, 20 / 255.0f, 76 / 255.0f, 1.0f));
}

// KivMenuMain: building the menu, its buttons' actions, the flights.
//
// Placement: every point is the design's on the 9:16 grid (the logo and the small buttons from
// the visible origin, the play button at (4.5·m, 5.5·m)), fitted to the view's shape; at 9:16
// that is exactly the design. A flight's factory is
// held by the call that ends the flight, so it lives exactly as long as its display's flight or
// the scene, whichever goes first.
#include "app/KivMenuMain.h"

#include "app/KivDemo.h"
#include "app/KivGameScene.h"
#include "app/LayerScene.h"
#include "arena/KivBg.h"
#include "core/GameSetup.h"
#include "core/RunHooks.h"
#include "data/Design.h"
#include "data/GD.h"
#include "data/KivGameSounds.h"
#include "data/Textures.h"

#include "audio/AudioEngine.h"
#include "platform/KivServices.h"
#include "platform/KivSkeleton.h"
#include "render/Label.h"
#include "render/LayerColor.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "scene/Action.h"
#include "scene/Director.h"
#include "scene/Event.h"
#include "scene/EventDispatcher.h"
#include "scene/Scheduler.h"
#include "skeleton/SkeletonFactory.h"
#include "ui/Jitter.h"
#include "ui/KivPanelSettings.h"
#include "ui/KivToast.h"
#include "ui/MISpriteSimple.h"
#include "ui/MenuFocus.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace {

using Kiv::kW;
// The design is 9 m wide, so 4.5 * kM is the middle column and a grid point such as {7.5f, 6.5f}
// is in multiples of this unit.
constexpr float kM = kW / 9;                       // m
// 0.7 % of the design width: the reach of each glitch move on either axis.
constexpr float kGlitchOffset = kW * 0.1f * 0.07f; // k
constexpr orb::Color3B kRed{255, 0, 100}, kBlue{0, 100, 255};
constexpr const char* kFontBlack = "fonts/TitilliumWeb-Black.ttf";

using Kiv::Textures;
using Kiv::UI::MISpriteSimple;

} // namespace

orb::RefPtr<orb::Scene> KivMenuMain::createScene(std::shared_ptr<Kiv::GameSetup> setup) {
    return Kiv::sceneWithLayer<KivMenuMain>(std::move(setup));
}

// `setup_` is filled in only after init() has run, so init() must not read it directly; the button
// and demo callbacks and onEnter() read it later.
orb::RefPtr<KivMenuMain> KivMenuMain::create(std::shared_ptr<Kiv::GameSetup> setup) {
    auto layer = orb::createWithInit<KivMenuMain>();
    if (layer) layer->setup_ = std::move(setup);
    return layer;
}

// Looks at direct children only and returns the first match.
KivMenuMain* KivMenuMain::fromScene(orb::Scene* scene) {
    if (!scene) return nullptr;
    for (orb::Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<KivMenuMain*>(child)) return layer;
    return nullptr;
}

KivMenuMain::KivMenuMain() = default;
KivMenuMain::~KivMenuMain() = default;

// Only the number goes through the fixed buffer: 20 characters before it, at most 11 for an int,
// 15 after and the terminator make 47 of the 96. The link is joined as a std::string, so its
// length has no limit here.
std::string KivMenuMain::shareText(int best, const std::string& storeLink) {
    char text[96];
    std::snprintf(text, sizeof text, "BEAT THIS: I scored %d on #VELTRANIX ", best);
    return std::string(text) + "\n" + storeLink;
}

bool KivMenuMain::init() {
    if (!orb::Layer::init()) return false;
    orb::Director* d = orb::Director::getInstance();
    // The scale belongs to the shared scheduler, not to a scene, so it outlives the scene that set
    // it.
    d->getScheduler()->setTimeScale(1.0f); // no slow motion left behind by a game

    auto* services = KivServices::getInstance();
    const int best = Kiv::GD::Shared::getInstance()->getSaved().get("SCORE").asInt();
    services->getGooglePlay().lb_submitScore(KivServices::GooglePlay::ID_LB::Best, best);

    if (!addBackground()) return false;
    addLogos();
    // addFocus() dereferences every button without a check, so init() has to stop here when one is
    // missing.
    if (!addPlayButton() || !addSmallButtons()) return false;
    // Comes after all the add steps: they leave the sprites unplaced and unscaled, and layout()
    // skips pointers that are still null.
    layout();
    addFocus();

    // The call stands before the delay, so the first flight does not wait 10 s. Each one lasts 5
    // s, which leaves the sky empty for the other 5 s of a round.
    runAction(orb::repeatForever(orb::sequence({orb::callFunc([this] { flight(); }),
                                                orb::delayTime(kFlightEverySec)}))
                  .get());

    KivGameSounds::getInstance()->playMusic(KivGameSounds::Music::Menu);
    listenForBackKey();

    auto& admob = services->getAdmob();
    admob.cache(KivServices::Admob::ID::HomeBanner);
    admob.show(KivServices::Admob::ID::HomeBanner);

    if (orb::getAudioEngine()->waitsForInput()) showTapToStart();
    return true;
}

bool KivMenuMain::addBackground() {
    // The idle starfield: it hears no game's events here.
    auto background = KivBg::create();
    if (!background) return false;
    bg = background.get();
    // The tree's reference keeps the node alive once the local RefPtr goes; `bg` stays a plain
    // view of it.
    addChild(bg, 0);
    return true;
}

void KivMenuMain::addLogos() {
    // Logo and its two glitch copies, drawn over it (placed by layout()).
    orb::Texture* logoTexture = Textures::get(Textures::ID::LogoNameGame);
    // The order is also the drawing order, since all three share one z: plain logo first, then the
    // red and blue copies over it. The slots are addresses of the members, filled in the loop.
    orb::Sprite** logos[] = {&logo, &logoRed, &logoBlue};
    for (orb::Sprite** slot : logos) {
        auto sprite = logoTexture ? orb::Sprite::createWithTexture(logoTexture) : nullptr;
        if (!sprite) break; // no logo image: the menu works without it
        if (slot != &logo) sprite->setBlendFunc(orb::BlendFunc::ADDITIVE);
        addChild(sprite.get(), kButtonZ);
        *slot = sprite.get();
    }
    if (logoRed) logoRed->setColor(kRed);
    if (logoBlue) logoBlue->setColor(kBlue);
}

bool KivMenuMain::addPlayButton() {
    orb::Texture* playTexture = Textures::get(Textures::ID::BtnPlay);
    auto play = MISpriteSimple::create(
        playTexture, [this](orb::MenuItem*) { runGame(); }, true);
    // Unlike a missing logo, a missing play button fails init(), and with it create() and
    // createScene().
    if (!play) return false;
    addChild(play.get(), kButtonZ);
    playButton = play.get();
    return true;
}

bool KivMenuMain::addSmallButtons() {
    // Read once, for the first image only; later changes reach the button through
    // showSoundState().
    const bool soundOn = KivGameSounds::getInstance()->isSoundOn();
    struct Small {
        Textures::ID texture;
        orb::MenuItem::Callback action;
        // Address of the member that receives the finished button, so one loop can fill all the
        // views.
        MISpriteSimple** view;
    };
    const Small smalls[] = {
        {Textures::ID::BtnCrown,
         [](orb::MenuItem*) {
             KivServices::getInstance()->getGooglePlay().lb_showLeaderboard(
                 KivServices::GooglePlay::ID_LB::Best);
         },
         &leaderboardButton},
        {Textures::ID::BtnAch,
         [](orb::MenuItem*) { KivServices::getInstance()->getGooglePlay().ach_showAchievements(); },
         &achievementsButton},
        {Textures::ID::BtnShare, [this](orb::MenuItem*) { share(); }, &shareButton},
        {soundOn ? Textures::ID::BtnSoundOn : Textures::ID::BtnSoundOff,
         [this](orb::MenuItem* sender) { toggleSound(sender); }, &soundButton},
        {Textures::ID::BtnSettings,
         [this](orb::MenuItem*) {
             // The panel's sound row and the speaker button are one setting.
             if (KivPanelSettings* panel = KivPanelSettings::show())
                 panel->onSoundChanged = [this](bool on) {
                     // Only switching on needs music started here; the image is refreshed in both
                     // cases, with no argument, so showSoundState() falls back to the menu's own
                     // button.
                     if (on) KivGameSounds::getInstance()->playMusic(KivGameSounds::Music::Menu);
                     showSoundState();
                 };
         },
         &settingsButton},
    };
    for (const Small& s : smalls) {
        orb::Texture* texture = Textures::get(s.texture);
        auto button = MISpriteSimple::create(texture, s.action, true);
        if (!button) return false;
        addChild(button.get(), kButtonZ);
        *s.view = button.get();
    }
    return true;
}

void KivMenuMain::addFocus() {
    // Keyboard and gamepad: a focus over every button, in reading order, play first.
    auto f = orb::MenuFocus::create();
    focus = f.get();
    // Needs every button to exist, which init() guarantees by returning early. The order given
    // here is separate from the order in which the buttons were added.
    focus->setItems({playButton->item, leaderboardButton->item, achievementsButton->item,
                     settingsButton->item, shareButton->item, soundButton->item});
    focus->setFocused(playButton->item);
    // z 3: above the buttons (2) and below the "TAP TO START" cover (4).
    addChild(focus, kButtonZ + 1);
}

void KivMenuMain::listenForBackKey() {
    // Only the back key (Escape, Android's back) ends the application: on a desktop keyboard
    // every other key, the arrows among them, is ignored here.
    auto keys = orb::EventListenerKeyboard::create();
    keys->onKeyPressed = [](orb::KeyCode key, orb::Event*) {
        if (key == orb::KeyCode::Back) orb::Director::getInstance()->end();
    };
    // While the "TAP TO START" cover is up, its own key listener stops the event first, so Back
    // then only dismisses the cover and does not end the application.
    orb::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keys.get(), this);
}

// Runs from init() and again on each view change, so it sets absolute scales and positions and
// never builds on the previous ones.
void KivMenuMain::layout() {
    const Kiv::UI::ScreenFit fit = Kiv::UI::ScreenFit::current();
    if (logo) {
        const orb::Vec2 at = fit.at(4.5f * kM, 11 * kM);
        const float h = logo->getContentSize().height;
        const float k = kGlitchOffset;
        // The red and blue offsets differ at every one of the four steps, so the copies never make
        // the same move together. Each list sums to zero, so a full round has no net drift.
        const struct {
            orb::Sprite* sprite;
            orb::Vec2 offsets[4];
        } logos[] = {
            {logo, {}},
            {logoRed, {{k, -k}, {-k, k}, {k, k}, {-k, -k}}},
            {logoBlue, {{-k, -k}, {k, -k}, {-k, k}, {k, k}}},
        };
        for (const auto& l : logos) {
            if (!l.sprite) continue;
            // Makes the logo 8 m tall before the fit: an image as high as 4 m would get scale 2
            // times fit.s. A zero height keeps scale 1 instead of dividing by zero.
            l.sprite->setScale(h > 0 ? 8 * kM / h * fit.s : 1.0f);
            l.sprite->setPosition(at);
            if (l.sprite == logo) continue;
            // A repeated layout would otherwise leave the old endless jitter, around the old
            // place, running beside the new one.
            l.sprite->stopAllActions();
            Kiv::UI::jitter(*l.sprite, at, l.offsets, kGlitchStepSec);
        }
    }
    // Width (in m) and grid point (in m) of each button.
    const struct {
        MISpriteSimple* button;
        float widthM;
        orb::Vec2 pointM;
    } buttons[] = {
        {playButton, 3.5f, {4.5f, 5.5f}},         {leaderboardButton, 1.5f, {1.5f, 6.5f}},
        {achievementsButton, 1.5f, {1.5f, 4.5f}}, {shareButton, 1.2f, {6, 2.5f}},
        {soundButton, 1.2f, {3, 2.5f}},           {settingsButton, 1.2f, {7.5f, 6.5f}},
    };
    for (const auto& b : buttons) {
        if (!b.button) continue;
        // The width comes from the image shown now, not from the button node, so the current scale
        // does not enter the sum.
        const auto* image = dynamic_cast<const orb::Sprite*>(b.button->item->getNormalImage());
        const orb::Texture* texture = image ? image->getTexture() : nullptr;
        const float w = texture ? float(texture->getPixelsWide()) : 0.0f;
        // An image as wide as 7 m on the 3.5 m play button gets scale 0.5 times fit.s. With no
        // known width the button keeps its scale and is only moved.
        if (w > 0) b.button->setScale(b.widthM * kM / w * fit.s);
        b.button->setPosition(fit.at(b.pointM * kM));
    }
}

void KivMenuMain::onEnter() {
    orb::Layer::onEnter();
    if (setup_ && setup_->hooks) {
        // Stays empty when there is no play button. The position is in the parent's coordinates,
        // so the parent does the conversion to world space.
        std::optional<orb::Vec2> playAt;
        if (playButton)
            playAt = playButton->getParent()->convertToWorldSpace(playButton->getPosition());
        setup_->hooks->sceneEntered(Kiv::RunScene::Menu, nullptr, playAt);
    }
    viewWatch_.start([this] { layout(); });
    // Any touch or key, wherever it goes (a panel over the menu too), restarts the idle time;
    // it is only watched, never taken.
    orb::EventDispatcher* ed = orb::Director::getInstance()->getEventDispatcher();
    auto touches = orb::EventListenerTouchAllAtOnce::create();
    touches->onTouchesBegan = [this](const std::vector<orb::Touch*>&, orb::Event*) {
        idleSec_ = 0;
    };
    // Sharing the handler makes a long drag count as input for as long as it moves, not just at
    // its first touch.
    touches->onTouchesMoved = touches->onTouchesBegan;
    auto keys = orb::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](orb::KeyCode, orb::Event*) { idleSec_ = 0; };
    // Fixed-priority listeners are not tied to this node, so the raw pointers are kept below for
    // onExit() to remove them; both callbacks capture `this`.
    ed->addEventListenerWithFixedPriority(touches.get(), KivDemo::kInputPriority);
    ed->addEventListenerWithFixedPriority(keys.get(), KivDemo::kInputPriority);
    idleTouches_ = touches.get();
    idleKeys_ = keys.get();
    // Each entry starts a fresh count, which also clears the large negative value update() leaves
    // after starting a demo.
    idleSec_ = 0;
    scheduleUpdate();
}

// Undoes onEnter(): the watch, the two listeners and the update, before the base class leaves the
// scene.
void KivMenuMain::onExit() {
    viewWatch_.stop();
    orb::EventDispatcher* ed = orb::Director::getInstance()->getEventDispatcher();
    if (idleTouches_) ed->removeEventListener(idleTouches_);
    if (idleKeys_) ed->removeEventListener(idleKeys_);
    idleTouches_ = idleKeys_ = nullptr;
    unscheduleUpdate();
    orb::Layer::onExit();
}

void KivMenuMain::showTapToStart() {
    orb::Director* d = orb::Director::getInstance();
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    auto dim = orb::LayerColor::create(orb::Color4B(0, 0, 0, 150), v.width, v.height);
    if (!dim) return;
    // The cover itself sits at the visible origin, so the label inside it is placed in local
    // coordinates, without adding `o` again.
    dim->setPosition(o);
    tapToStart = dim.get();
    // z 4, above the buttons (2) and the focus (3).
    addChild(tapToStart, kButtonZ + 2);
    if (auto l = orb::Label::createWithTTF("TAP TO START", kFontBlack, 0.9f * kM)) {
        l->setPosition(0.5f * v.width, 0.5f * v.height);
        // Fades to 90 and back to 255, one blink every 1.2 s.
        l->runAction(
            orb::repeatForever(orb::sequence({orb::fadeTo(0.6, 90), orb::fadeTo(0.6, 255)})).get());
        tapToStart->addChild(l.get());
    }
    // The first input is the one the device waits for: it starts the sound and goes no further.
    auto touches = orb::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on that keeps it from the buttons
    // underneath.
    touches->onTouchBegan = [this](orb::Touch*, orb::Event*) {
        dismissTapToStart();
        return true;
    };
    // Both listeners are bound to the cover, which lets dismissTapToStart() drop them together by
    // node.
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches.get(), tapToStart);
    auto keys = orb::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](orb::KeyCode, orb::Event* e) {
        dismissTapToStart();
        if (e) e->stopPropagation();
    };
    d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys.get(), tapToStart);
}

void KivMenuMain::dismissTapToStart() {
    // A second call, say a key right after a touch, finds null and does nothing.
    if (!tapToStart) return;
    orb::Node* overlay = tapToStart;
    tapToStart = nullptr;
    // With the listeners gone at once, the next input reaches the menu even though the hidden node
    // still exists for a moment.
    orb::Director::getInstance()->getEventDispatcher()->removeEventListenersForNode(overlay);
    // Not removed inside its own listener's call: hidden now, gone on the next step.
    overlay->setVisible(false);
    overlay->runAction(orb::removeSelf().get());
}

void KivMenuMain::update(float dt) {
    idleSec_ += dt;
    if (idleSec_ < KivDemo::kIdleSec) return;
    // Keeps the demo from being started again on following frames, also when its scene could not
    // be made. At this size a float moves in steps of 64, so adding a frame's time changes
    // nothing; only an input or a new entry sets the count back to 0.
    idleSec_ = -1e9f; // once
    runDemo();
}

void KivMenuMain::runDemo() {
    // A null scene leaves the menu running.
    if (auto scene = KivDemo::createScene(setup_))
        orb::Director::getInstance()->replaceScene(scene.get());
}

void KivMenuMain::runGame() {
    if (auto scene = KivGameScene::createScene(setup_))
        orb::Director::getInstance()->replaceScene(scene.get());
}

void KivMenuMain::toggleSound(orb::Node* soundItem) {
    KivGameSounds* sounds = KivGameSounds::getInstance();
    if (sounds->isSoundOn()) {
        sounds->soundOff();
    } else {
        sounds->soundOn();
        sounds->playMusic(KivGameSounds::Music::Menu);
    }
    // Must follow the switch, because showSoundState() reads the setting afresh to choose the
    // image.
    showSoundState(soundItem);
}

void KivMenuMain::showSoundState(orb::Node* soundItem) {
    KivGameSounds* sounds = KivGameSounds::getInstance();
    if (!soundItem && soundButton) soundItem = soundButton->item;
    // A null item, or one of another type, gives null here and the button keeps its present image.
    auto* item = dynamic_cast<orb::MenuItemSprite*>(soundItem);
    orb::Texture* texture =
        Textures::get(sounds->isSoundOn() ? Textures::ID::BtnSoundOn : Textures::ID::BtnSoundOff);
    if (!item || !texture) return;
    if (auto image = orb::Sprite::createWithTexture(texture)) {
        // Each change puts in a brand-new sprite, so the flag has to be set every time.
        image->setCascadeOpacityEnabled(true);
        item->setNormalImage(image.get());
    }
}

void KivMenuMain::share() {
    // Read at each press, so the text carries the score saved at that moment.
    const int best = Kiv::GD::Shared::getInstance()->getSaved().get("SCORE").asInt();
    // The word goes just above the share button.
    const orb::Vec2 at = shareButton ? shareButton->getPosition() + orb::Vec2(0, 1.1f * kM)
                                     : orb::Vec2(4.5f * kM, 3.6f * kM);
    // At the design's shape the share button is at 2.5 m, so the word appears at 3.6 m, the same
    // height the fallback point uses.
    Kiv::UI::shareWithToast(
        shareText(best, Kiv::GD::Shared::getInstance()->getConst().settings.storeLink), this, at);
}

void KivMenuMain::flight() {
    orb::Director* d = orb::Director::getInstance();
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();

    // First of two draws: the kind, then the height. Swapping them, or drawing in between, changes
    // the flights that a given seed produces.
    const bool pony = (lrand48() & 1) != 0;
    // Target width of the character's body slot, not of the whole figure: 30 % of the design width
    // for the pony, 13 % for the cat.
    const float size = kW * 0.1f * (pony ? 3.0f : 1.3f);
    const long r = lrand48() % 4;
    // r is 0 to 3, so the flight ends at 0, 1/3, 2/3 or all of the view's height.
    const float yBase = o.y + (float(r) / 3.0f) * v.height;
    // Starts a quarter of the view lower than it ends, so every flight climbs: r = 1 goes from
    // about 0.08 to 0.33 of the height. Two body widths beyond each edge hide the start and the
    // end.
    const orb::Vec2 from(o.x - 2 * size, yBase - 0.25f * v.height);
    const orb::Vec2 to(o.x + v.width + 2 * size, yBase);

    // Shared because the closing callback below is copyable and must hold the factory after this
    // function returns.
    auto factory = std::make_shared<orb::skeleton::SkeletonFactory>();
    factory->loadDragonBonesData(pony ? "pony/Pony_ske.json" : "cat/Cat_ske.json", "");
    factory->loadTextureAtlasData(pony ? "pony/Pony_tex.json" : "cat/Cat_tex.json", "", 0);
    auto display = factory->buildArmatureDisplay("Armature", "", "");
    if (!display) return; // a missing character skips this flight (logged by the factory)
    Kiv::Skeleton::smoothSlotTextures(*display);

    display->setPosition(from);
    const orb::skeleton::Slot* body = display->getArmature()->getSlot(pony ? "body" : "cat_body");
    const orb::Sprite* bodySprite = body ? body->getDisplay() : nullptr;
    const float bodyW = bodySprite ? bodySprite->getContentSize().width : 0.0f;
    // Without the body slot or its sprite there is nothing to measure, and the character keeps its
    // natural size.
    display->setScale(bodyW > 0 ? size / bodyW : 1.0f);
    // Comes after setScale(), which would overwrite the mirrored sign.
    display->setScaleX(-display->getScaleX()); // mirrored to face the way it flies
    // Only the cat is turned to its path: a level path would give 90 degrees, a climb of 10
    // degrees gives 80. The pony stays upright.
    if (!pony)
        display->setRotation(
            90.0f - float(std::atan2(to.y - from.y, to.x - from.x) * 180.0 / std::numbers::pi));

    // A 3 s animation gets time scale 2 and so loops in 1.5 s. Without a state for "fly" the
    // character still crosses, at default speed settings.
    if (auto* state = Kiv::Skeleton::fadeIn(*display, "fly"))
        state->setTimeScale(state->getTotalTime() / kFlyLoopSec);

    // z 1: in front of the starfield, behind the logo and the buttons.
    addChild(display.get(), kFlightZ);
    display->runAction(orb::moveTo(kFlightSec, to).get());
    flying = display.get();

    orb::Node* flyer = display.get();
    // The timer runs on the layer, not on the flyer, so the callback does not remove the node that
    // is running it. It lasts exactly as long as the move.
    runAction(orb::sequence({orb::delayTime(kFlightSec), orb::callFunc([this, flyer, factory] {
                                 flyer->removeFromParent();
                                 // Clears the view only if it still means this flyer; another
                                 // flight() call in the meantime may have put a newer one there.
                                 if (flying == flyer) flying = nullptr;
                                 // `factory` goes with this call's last copy.
                             })})
                  .get());
}

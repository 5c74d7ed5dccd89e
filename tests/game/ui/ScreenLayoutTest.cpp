// Every screen at every view shape a window allows (9:21 to 3:4, and the phones' 9:19.5 and
// 9:16, and 2:3 between): from the node tree, no two buttons or labels overlap and each lies
// inside the visible area; at 9:16 the menu and the end panel stand where the design puts them;
// and a screen shown while the view changes shape lays itself out again for the new one.
//
// The screens are built headless at a frame of each shape (no border: the visible area is the
// part of the 360 x 640 design area the shape shows), with the generated fonts and images.
#include "app/KivIntro.h"
#include "app/KivMenuMain.h"
#include "boss/KivBoss.h"
#include "data/Textures.h"
#include "game/GameFixture.h"
#include "game/ui/DesktopStage.h"

#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "scene/Scene.h"
#include "ui/KivPanelRecords.h"
#include "ui/KivPanelSettings.h"
#include "ui/KivPauseUI.h"
#include "ui/MISpriteSimple.h"
#include "ui/MenuItem.h"

#include <functional>

namespace gametest {
namespace {

constexpr float kM = 40; // W / 9

struct Shape {
    const char* name;
    float w, h; // frame pixels
};
// Frames 540 pixels wide, as a portrait window of each shape.
const Shape kShapes[] = {
    {"9:21", 540, 1260}, {"9:19.5", 540, 1170}, {"9:16", 540, 960},
    {"2:3", 540, 810},   {"3:4", 540, 720},
};

struct Box {
    std::string what;
    orb::Rect r;
};

// `local` (node space of `n`) as a box in world space.
orb::Rect worldBox(const orb::Node* n, const orb::Rect& local) {
    const orb::Vec2 c[] = {n->convertToWorldSpace({local.getMinX(), local.getMinY()}),
                           n->convertToWorldSpace({local.getMaxX(), local.getMinY()}),
                           n->convertToWorldSpace({local.getMinX(), local.getMaxY()}),
                           n->convertToWorldSpace({local.getMaxX(), local.getMaxY()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const orb::Vec2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return orb::Rect(x0, y0, x1 - x0, y1 - y0);
}

orb::Rect worldBox(const orb::Node* n) {
    const orb::Size s = n->getContentSize();
    return worldBox(n, orb::Rect(0, 0, s.width, s.height));
}

// The buttons and labels a player sees under `root`: visible, not faded out. A button is its
// touch area; a label the ink of its glyphs (its text box is a whole line high, and the lines of
// a block of labels may share some empty space). A label inside a button is the button's; an
// additive copy of a title (its glitch) sits on the title on purpose.
void collect(const orb::Node* n, std::vector<Box>& out) {
    if (!n->isVisible() || n->getDisplayedOpacity() == 0) return;
    if (auto* item = dynamic_cast<const orb::MenuItem*>(n)) {
        std::string what = "button";
        for (const orb::Node* c : item->getChildren())
            if (auto* l = dynamic_cast<const orb::Label*>(c)) what += " " + l->getString();
        for (const orb::Node* c : item->getChildren())
            for (const orb::Node* cc : c->getChildren())
                if (auto* l = dynamic_cast<const orb::Label*>(cc)) what += " " + l->getString();
        out.push_back({what, worldBox(item)});
        return;
    }
    if (auto* label = dynamic_cast<const orb::Label*>(n)) {
        if (label->getBlendFunc() != orb::BlendFunc::ADDITIVE && !label->getString().empty())
            out.push_back({"label " + label->getString(),
                           worldBox(label, const_cast<orb::Label*>(label)->getInkBox())});
    }
    for (const orb::Node* c : n->getChildren())
        collect(c, out);
}

std::string describe(const orb::Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)-(%.1f, %.1f)", r.getMinX(), r.getMinY(),
                  r.getMaxX(), r.getMaxY());
    return text;
}

// No box leaves the visible area; no two overlap, except a small control set on a row, whose
// middle lies on the row (the settings' "-" and "+").
void expectLaidOut(const std::vector<Box>& boxes) {
    const orb::Director* d = orb::Director::getInstance();
    const orb::Vec2 o = d->getVisibleOrigin();
    const orb::Size v = d->getVisibleSize();
    constexpr float kSlack = 0.5f; // rounding of the text boxes
    ASSERT_FALSE(boxes.empty());
    for (const Box& b : boxes) {
        EXPECT_TRUE(b.r.getMinX() >= o.x - kSlack && b.r.getMaxX() <= o.x + v.width + kSlack &&
                    b.r.getMinY() >= o.y - kSlack && b.r.getMaxY() <= o.y + v.height + kSlack)
            << b.what << " " << describe(b.r) << " leaves the visible area "
            << describe(orb::Rect(o.x, o.y, v.width, v.height));
    }
    auto onRow = [](const Box& small, const Box& row) {
        return small.what.rfind("button", 0) == 0 && row.what.rfind("button", 0) == 0 &&
               small.r.size.width * 4 < row.r.size.width &&
               row.r.containsPoint({small.r.getMidX(), small.r.getMidY()});
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const orb::Rect& a = boxes[i].r;
            const orb::Rect& b = boxes[j].r;
            const float dx =
                std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
            const float dy =
                std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
            if (dx <= kSlack || dy <= kSlack) continue;
            if (onRow(boxes[i], boxes[j]) || onRow(boxes[j], boxes[i])) continue;
            ADD_FAILURE() << boxes[i].what << " " << describe(a) << " overlaps " << boxes[j].what
                          << " " << describe(b);
        }
    }
}

class ScreenLayoutTest : public DesktopStage {
public:
    void SetUp() override {
        DesktopStage::SetUp();
        // Full lists: ten scores of five figures, and two of the five achievements.
        for (int i = 0; i < 10; ++i)
            desktop->getRecords().submitScore(99999 - i * 1111);
        desktop->getRecords().unlock("level_3", 3);
        desktop->getRecords().unlock("level_10", 10);
    }

    void useShape(const Shape& s) {
        orb::Director* d = orb::Director::getInstance();
        d->reset();
        d->setFrameSize(s.w, s.h);
        d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
    }
    static void run(orb::RefPtr<orb::Scene> scene) {
        ASSERT_TRUE(scene);
        runOnly(scene.get());
        orb::stepFrames(2);
    }
    // A game ended with `score` points against a best of `best`, its panel settled.
    KivGameUI* endedGame(int score, int best) {
        Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", orb::Value(best));
        auto scene = KivGameScene::createScene(setup);
        KivGameScene* layer = KivGameScene::fromScene(scene.get());
        run(scene);
        layer->getGame()->getBoss()->pause();
        layer->getUI()->score.total = float(score);
        layer->getGame()->onNotify(GameEvent::HeroHit, json98::Json(0));
        orb::stepSeconds(2.5); // the title's letters closed in, the record counted up
        return layer->getUI();
    }
    using GameTest::setup; // the screens' tables build scenes of the test's run
};

// Each screen, built at each shape: its buttons and labels apart and on screen.
TEST_F(ScreenLayoutTest, EveryScreenFitsEveryShape) {
    struct Screen {
        const char* name;
        // Builds the screen in a fresh director and returns the node its boxes are read from.
        std::function<const orb::Node*(ScreenLayoutTest&)> show;
    };
    const Screen screens[] = {
        {"menu",
         [](ScreenLayoutTest& t) -> const orb::Node* {
             auto scene = KivMenuMain::createScene(t.setup);
             run(scene);
             return KivMenuMain::fromScene(scene.get());
         }},
        {"end panel, no record",
         [](ScreenLayoutTest& t) -> const orb::Node* { return t.endedGame(120, 99999); }},
        {"end panel, a record",
         [](ScreenLayoutTest& t) -> const orb::Node* { return t.endedGame(99999, 120); }},
        {"pause overlay",
         [](ScreenLayoutTest& t) -> const orb::Node* {
             auto scene = KivGameScene::createScene(t.setup);
             KivGameScene* layer = KivGameScene::fromScene(scene.get());
             run(scene);
             layer->pauseGame();
             orb::stepSeconds(0.5);
             return layer->getPauseUI();
         }},
        {"settings",
         [](ScreenLayoutTest& t) -> const orb::Node* {
             run(KivMenuMain::createScene(t.setup));
             return KivPanelSettings::show();
         }},
        {"best scores",
         [](ScreenLayoutTest& t) -> const orb::Node* {
             run(KivMenuMain::createScene(t.setup));
             return KivPanelRecords::show(KivPanelRecords::Kind::Leaderboard,
                                          t.desktop->getRecords());
         }},
        {"achievements",
         [](ScreenLayoutTest& t) -> const orb::Node* {
             run(KivMenuMain::createScene(t.setup));
             return KivPanelRecords::show(KivPanelRecords::Kind::Achievements,
                                          t.desktop->getRecords());
         }},
    };
    for (const Shape& shape : kShapes) {
        for (const Screen& screen : screens) {
            SCOPED_TRACE(std::string(screen.name) + " at " + shape.name);
            useShape(shape);
            const orb::Node* root = screen.show(*this);
            ASSERT_NE(root, nullptr);
            std::vector<Box> boxes;
            collect(root, boxes);
            expectLaidOut(boxes);
        }
    }
}

// At 9:16, in a window of that shape bigger than the design, the menu and the end panel stand
// exactly where the design puts them.
TEST_F(ScreenLayoutTest, AtNineToSixteenTheDesignsPlacesHold) {
    useShape({"9:16", 1080, 1920});
    auto scene = KivMenuMain::createScene(setup);
    run(scene);
    const KivMenuMain* menu = KivMenuMain::fromScene(scene.get());
    ASSERT_NE(menu, nullptr);
    using TID = Kiv::Textures::ID;
    const struct {
        const orb::Node* node;
        orb::Vec2 at;
        float width; // design points; 0: not checked
        TID texture;
    } placed[] = {
        {menu->playButton, {180, 220}, 140, TID::BtnPlay},
        {menu->leaderboardButton, {60, 260}, 60, TID::BtnCrown},
        {menu->achievementsButton, {60, 180}, 60, TID::BtnAch},
        {menu->shareButton, {240, 100}, 48, TID::BtnShare},
        {menu->soundButton, {120, 100}, 48, TID::BtnSoundOn},
        {menu->logo, {180, 440}, 0, TID::LogoNameGame},
    };
    for (const auto& p : placed) {
        ASSERT_NE(p.node, nullptr);
        EXPECT_EQ(p.node->getPosition(), p.at);
        if (p.width > 0) {
            EXPECT_FLOAT_EQ(p.node->getScale() *
                                float(Kiv::Textures::get(p.texture)->getPixelsWide()),
                            p.width);
        }
    }
    EXPECT_FLOAT_EQ(menu->logo->getScale() * menu->logo->getContentSize().height, 320);

    const KivGameUI* ui = endedGame(42, 7);
    const KivGameUI::EndMenu& end = ui->endMenu;
    ASSERT_NE(end.title, nullptr);
    EXPECT_EQ(end.title->getPosition(), orb::Vec2(180, 520));
    EXPECT_FLOAT_EQ(end.title->getScale(), 1.0f);
    EXPECT_EQ(end.scoreTitle->getPosition(), orb::Vec2(80, 440));
    EXPECT_EQ(end.scoreLabel->getPosition(), orb::Vec2(80, 380));
    EXPECT_EQ(end.bestTitle->getPosition(), orb::Vec2(80, 320));
    EXPECT_EQ(end.bestLabel->getPosition(), orb::Vec2(80, 260));
    EXPECT_EQ(end.replay->getPosition(), orb::Vec2(180, 140));
    EXPECT_EQ(end.leaderboard->getPosition(), orb::Vec2(280, 140));
    EXPECT_EQ(end.share->getPosition(), orb::Vec2(80, 140));
    EXPECT_NEAR(end.replay->getScale() * 256, 90, 1e-3);
}

// The view changes shape while a screen is shown (a window resized, fullscreen left): the
// screen lays itself out for the new shape at once, as if it had been built in it.
TEST_F(ScreenLayoutTest, AScreenShownWhileTheViewChangesShapeLaysItselfOutAgain) {
    const struct {
        const char* name;
        std::function<const orb::Node*(ScreenLayoutTest&)> show;
    } screens[] = {
        {"menu",
         [](ScreenLayoutTest& t) -> const orb::Node* {
             auto scene = KivMenuMain::createScene(t.setup);
             run(scene);
             return KivMenuMain::fromScene(scene.get());
         }},
        {"end panel",
         [](ScreenLayoutTest& t) -> const orb::Node* { return t.endedGame(99999, 120); }},
        {"pause overlay with the settings over it",
         [](ScreenLayoutTest& t) -> const orb::Node* {
             auto scene = KivGameScene::createScene(t.setup);
             KivGameScene* layer = KivGameScene::fromScene(scene.get());
             run(scene);
             layer->pauseGame();
             layer->getPauseUI()->showSettings();
             orb::stepSeconds(0.5);
             return layer->getPauseUI();
         }},
    };
    for (const auto& screen : screens) {
        for (const Shape& from : {kShapes[4], kShapes[0]}) {
            for (const Shape& to : kShapes) {
                SCOPED_TRACE(std::string(screen.name) + " from " + from.name + " to " + to.name);
                useShape(from);
                const orb::Node* root = screen.show(*this);
                ASSERT_NE(root, nullptr);
                orb::Director::getInstance()->setFrameSize(to.w, to.h);
                orb::stepFrames(1);
                std::vector<Box> boxes;
                collect(root, boxes);
                if (const KivPanel* panel = topPanel()) collect(panel, boxes);
                expectLaidOut(boxes);
            }
        }
    }
}

} // namespace
} // namespace gametest

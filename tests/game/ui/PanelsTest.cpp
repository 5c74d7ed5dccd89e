// The screens over the menu and the game: the focus order of each screen, driving them with
// keys (arrows, Enter, the back key), the settings reaching the store, its file and the audio
// engine, and the desktop's leaderboard and achievements lists read from seeded files.
#include "app/KivApplication.h"
#include "app/KivIntro.h"
#include "app/KivMenuMain.h"
#include "data/Settings.h"
#include "data/Textures.h"
#include "game/GameFixture.h"
#include "game/ui/DesktopStage.h"

#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"
#include "render/Label.h"
#include "render/Sprite.h"
#include "scene/Scene.h"
#include "ui/KivPanelRecords.h"
#include "ui/KivPanelSettings.h"
#include "ui/KivPauseUI.h"
#include "ui/MISprite.h"
#include "ui/MISpriteSimple.h"
#include "ui/MenuFocus.h"

#include <fstream>
#include <functional>

namespace gametest {
namespace {

// A text button fires 1.3 × its press time after release; menu buttons 0.468 s.
constexpr double kPanelDelaySec = KivPanel::kPressSec * 1.3 + 0.05;
constexpr double kMenuDelaySec = 0.468 + 0.05;

using Row = KivPanelSettings::Row;
using orb::KeyCode;

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string plistOf(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n" + body +
           "</plist>\n";
}

std::string scoreDict(int score, const std::string& date) {
    return "<dict><key>score</key><integer>" + std::to_string(score) +
           "</integer><key>date</key><string>" + date + "</string></dict>\n";
}

void press(KeyCode key) {
    orb::keyPressed(key);
    orb::keyReleased(key);
}

class PanelsTest : public DesktopStage {
protected:
    KivMenuMain* startMenu() {
        auto scene = KivMenuMain::createScene(setup);
        EXPECT_TRUE(scene);
        runOnly(scene.get());
        orb::stepFrames(2);
        return KivMenuMain::fromScene(scene.get());
    }
    static Kiv::Settings& settings() { return Kiv::GD::Shared::getInstance()->getSettings(); }
};

// Every screen's buttons in the order the arrows visit them: reading order, top row first.
TEST_F(PanelsTest, FocusVisitsEachScreensButtonsInReadingOrder) {
    KivMenuMain* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    auto* settingsPanel = KivPanelSettings::show();
    ASSERT_NE(settingsPanel, nullptr);
    auto* scores = KivPanelRecords::show(KivPanelRecords::Kind::Leaderboard, desktop->getRecords());
    ASSERT_NE(scores, nullptr);

    using Items = std::vector<orb::MenuItem*>;
    const struct {
        const char* screen;
        orb::MenuFocus* focus;
        Items order;
        orb::MenuItem* first;
    } screens[] = {
        {"main menu",
         menu->focus,
         {menu->leaderboardButton->item, menu->settingsButton->item, menu->playButton->item,
          menu->achievementsButton->item, menu->soundButton->item, menu->shareButton->item},
         menu->playButton->item},
        {"settings",
         settingsPanel->focus,
         {settingsPanel->rows[0], settingsPanel->rows[1], settingsPanel->rows[2],
          settingsPanel->rows[3], settingsPanel->rows[4], settingsPanel->rows[5],
          settingsPanel->backButton},
         settingsPanel->rows[0]},
        {"leaderboard", scores->focus, {scores->backButton}, scores->backButton},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        ASSERT_NE(s.focus, nullptr);
        EXPECT_EQ(s.focus->orderedItems(), s.order);
        EXPECT_EQ(s.focus->getFocused(), s.first);
    }
}

// On the main menu the arrows move the focus and Enter presses it: up from play reaches the
// settings, whose panel then takes every key (the menu's focus stays put and hidden) until the
// back key closes it, which does not end the application.
TEST_F(PanelsTest, MenuKeysOpenTheSettingsAndTheBackKeyOnlyClosesThem) {
    KivMenuMain* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    press(KeyCode::UpArrow);
    EXPECT_EQ(menu->focus->getFocused(), menu->settingsButton->item);
    press(KeyCode::Enter);
    orb::stepSeconds(kMenuDelaySec);
    auto* panel = dynamic_cast<KivPanelSettings*>(topPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(menu->focus->isVisible());

    press(KeyCode::DownArrow);
    EXPECT_EQ(panel->focus->getFocused(), panel->rows[1]);
    EXPECT_EQ(menu->focus->getFocused(), menu->settingsButton->item);

    orb::RefPtr<KivPanel> keep(panel);
    press(KeyCode::Back);
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(topPanel(), nullptr);
    EXPECT_TRUE(menu->focus->isVisible());
    EXPECT_FALSE(orb::Director::getInstance()->isEnding());
    // With the panel gone the back key reaches the menu again.
    press(KeyCode::Back);
    EXPECT_TRUE(orb::Director::getInstance()->isEnding());
}

// Each way of changing a row, from the defaults: the value shown, the store, the file a fresh
// read finds and, for the volumes, the audio engine's group volumes (each apart from the other).
TEST_F(PanelsTest, SettingsChangesReachTheStoreTheFileAndTheAudioEngine) {
    const struct {
        const char* what;
        Row row;
        std::vector<KeyCode> keys; // after focusing the row
        std::string shown;
        std::function<bool(const Kiv::Settings&)> kept;
        float music, effects; // group volumes after
    } cases[] = {
        {"music down three",
         Row::Music,
         {KeyCode::LeftArrow, KeyCode::LeftArrow, KeyCode::LeftArrow},
         "70 %",
         [](const Kiv::Settings& s) { return s.getMusicVolumePercent() == 70; },
         0.7f,
         1.0f},
        {"effects stop at 100",
         Row::Effects,
         {KeyCode::RightArrow},
         "100 %",
         [](const Kiv::Settings& s) { return s.getEffectsVolumePercent() == 100; },
         1.0f,
         1.0f},
        {"Enter wraps a volume from 100 to 0",
         Row::Effects,
         {KeyCode::Enter},
         "0 %",
         [](const Kiv::Settings& s) { return s.getEffectsVolumePercent() == 0; },
         1.0f,
         0.0f},
        {"shake stops at off",
         Row::Shake,
         {KeyCode::LeftArrow, KeyCode::LeftArrow, KeyCode::LeftArrow},
         "OFF",
         [](const Kiv::Settings& s) { return s.getShake() == Kiv::Settings::Shake::Off; },
         1.0f,
         1.0f},
        {"Enter wraps the shake from full to off",
         Row::Shake,
         {KeyCode::Enter},
         "OFF",
         [](const Kiv::Settings& s) { return s.getShake() == Kiv::Settings::Shake::Off; },
         1.0f,
         1.0f},
        {"reduced flashing flips",
         Row::ReducedFlashing,
         {KeyCode::RightArrow},
         "ON",
         [](const Kiv::Settings& s) { return s.isReducedFlashing(); },
         1.0f,
         1.0f},
        {"fullscreen flips and back",
         Row::Fullscreen,
         {KeyCode::Enter, KeyCode::LeftArrow},
         "OFF",
         [](const Kiv::Settings& s) { return !s.isFullscreen(); },
         1.0f,
         1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder: the file and its last good copy (which a missing file is read from).
        std::remove((dataDir + Kiv::pathSettingsFile).c_str());
        std::remove((dataDir + Kiv::pathSettingsFile + Kiv::kLastGoodSuffix).c_str());
        settings().load();
        startMenu();
        auto* panel = KivPanelSettings::show();
        ASSERT_NE(panel, nullptr);
        orb::stepFrames(1);
        for (int i = 0; i < int(c.row); ++i)
            press(KeyCode::DownArrow);
        ASSERT_EQ(panel->focus->getFocused(), panel->rows[size_t(c.row)]);
        for (KeyCode k : c.keys) {
            press(k);
            orb::stepSeconds(kPanelDelaySec);
        }
        ASSERT_NE(panel->values[size_t(c.row)], nullptr);
        EXPECT_EQ(panel->values[size_t(c.row)]->getString(), c.shown);
        EXPECT_TRUE(c.kept(settings()));
        Kiv::Settings fresh; // what the next launch reads
        EXPECT_TRUE(c.kept(fresh));
        const orb::AudioEngine* audio = orb::getAudioEngine();
        EXPECT_FLOAT_EQ(audio->getGroupVolume(orb::AudioGroup::Music), c.music);
        EXPECT_FLOAT_EQ(audio->getGroupVolume(orb::AudioGroup::Effects), c.effects);
    }
}

// The "-" and "+" beside a value step it for a pointer, and a tap on the row steps it on.
TEST_F(PanelsTest, PointerStepsAVolumeWithMinusPlusAndTheRow) {
    startMenu();
    auto* panel = KivPanelSettings::show();
    ASSERT_NE(panel, nullptr);
    orb::stepFrames(1);
    orb::MenuItem* row = panel->rows[size_t(Row::Music)];
    auto tapAt = [](orb::Vec2 p) {
        orb::touchBegan(p);
        orb::touchEnded(p);
        orb::stepSeconds(kPanelDelaySec);
    };
    const orb::Label* music = panel->values[size_t(Row::Music)];
    const orb::Vec2 value = music->getParent()->convertToWorldSpace(music->getPosition());
    tapAt(value + orb::Vec2(-1.2f * 40, 0)); // "-"
    tapAt(value + orb::Vec2(-1.2f * 40, 0));
    EXPECT_EQ(settings().getMusicVolumePercent(), 80);
    tapAt(value + orb::Vec2(1.2f * 40, 0)); // "+"
    EXPECT_EQ(settings().getMusicVolumePercent(), 90);
    tapAt(row->getParent()->convertToWorldSpace(row->getPosition()) - orb::Vec2(100, 0));
    EXPECT_EQ(settings().getMusicVolumePercent(), 100);
    // Touches off every button stop at the backdrop: nothing behind the panel is pressed.
    tapAt({60, 600});
    EXPECT_EQ(topPanel(), panel);
}

// The speaker button and the settings' sound row are one setting, the saved "SOUND_ON": muted
// by the button, the row reads OFF over greyed volumes; the row turns it on again (the menu
// music starts and the button shows it) and off again (everything stops).
TEST_F(PanelsTest, TheSoundRowAndTheSpeakerButtonAreOneSetting) {
    KivMenuMain* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    const auto speakerShows = [&] {
        auto* image = dynamic_cast<orb::Sprite*>(menu->soundButton->item->getNormalImage());
        return image ? image->getTexture() : nullptr;
    };
    const auto saved = [] {
        return Kiv::GD::Shared::getInstance()->getSaved().get("SOUND_ON").asBool();
    };
    const orb::Vec2 speaker =
        menu->soundButton->getParent()->convertToWorldSpace(menu->soundButton->getPosition());
    orb::touchBegan(speaker);
    orb::touchEnded(speaker);
    orb::stepSeconds(kMenuDelaySec);
    ASSERT_FALSE(saved());

    // The settings as a player opens them: the cog.
    const orb::Vec2 cog =
        menu->settingsButton->getParent()->convertToWorldSpace(menu->settingsButton->getPosition());
    orb::touchBegan(cog);
    orb::touchEnded(cog);
    orb::stepSeconds(kMenuDelaySec);
    auto* panel = dynamic_cast<KivPanelSettings*>(topPanel());
    ASSERT_NE(panel, nullptr);
    const auto shown = [&](Row row) { return panel->values[size_t(row)]->getString(); };
    const auto opacity = [&](Row row) { return panel->rows[size_t(row)]->getOpacity(); };
    ASSERT_NE(panel->values[size_t(Row::Sound)], nullptr);
    EXPECT_EQ(shown(Row::Sound), "OFF");
    EXPECT_EQ(shown(Row::Music), "100 %") << "the volumes are kept";
    for (Row row : {Row::Music, Row::Effects}) {
        EXPECT_EQ(opacity(row), KivPanelSettings::kGreyedOpacity);
        for (const orb::MenuItem* step : panel->steppers[size_t(row)]) {
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->getOpacity(), KivPanelSettings::kGreyedOpacity);
        }
    }
    EXPECT_EQ(opacity(Row::Shake), 255);

    const int menuTracks = playsOf("sounds/POL-savage-match-short.ogg");
    press(KeyCode::Enter); // the sound row is focused first
    orb::stepSeconds(kPanelDelaySec);
    EXPECT_TRUE(saved());
    EXPECT_EQ(shown(Row::Sound), "ON");
    for (Row row : {Row::Music, Row::Effects})
        EXPECT_EQ(opacity(row), 255);
    EXPECT_EQ(playsOf("sounds/POL-savage-match-short.ogg"), menuTracks + 1);
    EXPECT_EQ(speakerShows(), Kiv::Textures::get(Kiv::Textures::ID::BtnSoundOn));

    press(KeyCode::RightArrow);
    EXPECT_FALSE(saved());
    EXPECT_EQ(shown(Row::Sound), "OFF");
    EXPECT_EQ(audio().back().op, orb::AudioRequest::Op::StopAll);
    EXPECT_EQ(speakerShows(), Kiv::Textures::get(Kiv::Textures::ID::BtnSoundOff));
    Kiv::GD::Shared::getInstance()->getSaved().set("SOUND_ON", orb::Value(true));
}

// The menu's leaderboard button shows a seeded "SCORES" best first (ties in the file's order,
// as the store keeps them), with short dates; the achievements button lists the unlocked ones
// with their levels; an empty list says so.
TEST_F(PanelsTest, DesktopListsShowTheSeededRecordsInOrder) {
    writeFile(dataDir + "SCORES", plistOf("<array>\n" + scoreDict(300, "2031-06-24T10:00:00Z") +
                                          scoreDict(1325, "2031-07-04T18:20:00Z") +
                                          scoreDict(990, "2031-06-30T09:41:00Z") +
                                          scoreDict(990, "2031-07-03T12:00:00Z") + "</array>\n"));
    // The menu re-sends the saved best, as it is on a player's machine: the list's best.
    Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", orb::Value(1325));
    desktop->getRecords().load();
    desktop->getRecords().unlock("level_3", 3);
    desktop->getRecords().unlock("level_5", 5);

    KivMenuMain* menu = startMenu();
    ASSERT_NE(menu, nullptr);
    auto open = [](orb::Node* button) {
        const orb::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        orb::touchBegan(at);
        orb::touchEnded(at);
        orb::stepSeconds(kMenuDelaySec);
        return dynamic_cast<KivPanelRecords*>(topPanel());
    };

    KivPanelRecords* scores = open(menu->leaderboardButton);
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->kind, KivPanelRecords::Kind::Leaderboard);
    EXPECT_EQ(scores->lines,
              (std::vector<std::string>{"1  1325  2031-07-04 18:20", "2  990  2031-06-30 09:41",
                                        "3  990  2031-07-03 12:00", "4  300  2031-06-24 10:00"}));
    press(KeyCode::Enter); // BACK is focused
    orb::stepSeconds(kPanelDelaySec);
    EXPECT_EQ(topPanel(), nullptr);

    KivPanelRecords* achievements = open(menu->achievementsButton);
    ASSERT_NE(achievements, nullptr);
    // All five, in the order of their levels; the locked ones say what unlocks them.
    EXPECT_EQ(achievements->lines,
              (std::vector<std::string>{
                  "LEVEL 3  AT LEVEL 3, 2031-07-04 18:20", "LEVEL 5  AT LEVEL 5, 2031-07-04 18:20",
                  "LEVEL 10  LOCKED: REACH LEVEL 10", "LEVEL 13  LOCKED: REACH LEVEL 13",
                  "LEVEL 15  LOCKED: REACH LEVEL 15"}));
    // Locked names are dimmer than unlocked ones.
    std::vector<orb::Label*> names;
    for (orb::Node* child : achievements->getChildren())
        if (auto* l = dynamic_cast<orb::Label*>(child); l && l->getString().rfind("LEVEL ", 0) == 0)
            names.push_back(l);
    ASSERT_EQ(names.size(), 5u);
    auto brightness = [](const orb::Label* l) {
        const orb::Color4B c = l->getTextColor();
        return int(c.r) + int(c.g) + int(c.b);
    };
    EXPECT_GT(brightness(names[1]), brightness(names[2]) + 150);
    EXPECT_EQ(brightness(names[2]), brightness(names[4]));
    press(KeyCode::Back);

    std::remove((dataDir + "SCORES").c_str());
    Kiv::GD::Shared::getInstance()->getSaved().set("SCORE", orb::Value(0));
    desktop->getRecords().load();
    KivPanelRecords* empty = open(menu->leaderboardButton);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->lines, std::vector<std::string>{"NO SCORES YET"});
}

// F11 or Alt+Enter in a window and the settings row are one setting: the switch the window
// reports is saved at once (the next launch opens as the player left it), and a settings panel
// open meanwhile shows it.
TEST_F(PanelsTest, TheWindowsFullscreenKeysAndTheSettingsRowAreOneSetting) {
    ASSERT_NE(startMenu(), nullptr);
    KivPanelSettings* panel = KivPanelSettings::show();
    ASSERT_NE(panel, nullptr);
    orb::Label* value = panel->values[size_t(Row::Fullscreen)];
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getString(), "OFF");
    KivApplication app(KivApplication::FirstScene::Menu);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "into fullscreen" : "out of it");
        app.didChangeFullscreen(on);
        orb::stepFrames(1);
        EXPECT_EQ(settings().isFullscreen(), on);
        EXPECT_EQ(Kiv::Settings().isFullscreen(), on) << "saved";
        EXPECT_EQ(value->getString(), on ? "ON" : "OFF");
    }
}

// From a paused game: the overlay's settings button opens the panel over it; the panel takes
// the keys (P does not resume, the arrows reach neither the overlay nor the ship), a change
// applies at once, and the back key closes it, leaving the game paused with the overlay's focus
// shown where it was.
TEST_F(PanelsTest, PauseOverlayOpensTheSettingsOverThePausedGame) {
    Kiv::Textures::initAndPreload();
    KivGameScene* game = startGame();
    ASSERT_NE(game, nullptr);
    orb::stepFrames(1);
    press(KeyCode::P);
    ASSERT_TRUE(game->isPaused());
    KivPauseUI* overlay = game->getPauseUI();
    ASSERT_NE(overlay->settingsItem, nullptr);
    overlay->focus->setFocused(overlay->settingsItem);
    press(KeyCode::Enter);
    orb::stepSeconds(kMenuDelaySec);
    auto* panel = dynamic_cast<KivPanelSettings*>(topPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(overlay->focus->isVisible());

    press(KeyCode::P);
    press(KeyCode::DownArrow); // from the sound row, focused first, to the music
    press(KeyCode::LeftArrow);
    orb::stepSeconds(1.0);
    EXPECT_TRUE(game->isPaused());
    EXPECT_FALSE(overlay->isCountingDown());
    EXPECT_EQ(overlay->focus->getFocused(), overlay->settingsItem);
    EXPECT_EQ(settings().getMusicVolumePercent(), 90);
    EXPECT_FLOAT_EQ(orb::getAudioEngine()->getGroupVolume(orb::AudioGroup::Music), 0.9f);

    press(KeyCode::Back);
    orb::stepFrames(2); // a scene change asked for would have happened
    EXPECT_EQ(topPanel(), nullptr);
    EXPECT_TRUE(game->isPaused());
    EXPECT_TRUE(overlay->focus->isVisible());
    EXPECT_EQ(orb::Director::getInstance()->getRunningScene(), game->getParent());
}

TEST(PanelRecordsText, DatesShortenAndNamesReadAsTitles) {
    EXPECT_EQ(KivPanelRecords::shortDate("2031-07-04T18:20:59Z"), "2031-07-04 18:20");
    EXPECT_EQ(KivPanelRecords::shortDate("yesterday"), "yesterday");
    EXPECT_EQ(KivPanelRecords::shortDate(""), "");
    EXPECT_EQ(KivPanelRecords::displayName("level_10"), "LEVEL 10");
}

} // namespace
} // namespace gametest

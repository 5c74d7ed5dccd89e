// KivPanel: a screen shown over whatever runs (the main menu, a paused game, the end panel):
// a dark backdrop that keeps every touch and key press from what lies behind, a title, buttons
// made of text, and a keyboard/gamepad focus over them. The back key (Escape, a gamepad's B)
// closes it, like its BACK button; what was behind then hears its input again, and shows its
// focus again (hidden meanwhile, so one focus frame is seen at a time).
//
// Subclasses build their rows in init, at points of the design's 9:16 grid, and hand their
// buttons to the focus in the order made; the panel fits the grid to the view's shape
// (Kiv::UI::ScreenFit) and does it again when the view changes shape.
// Everything is owned through the tree; the pointers are views of children. Game time; main
// thread only.
#pragma once

#include "scene/Event.h"
#include "scene/Scene.h"
#include "ui/MenuItem.h"
#include "ui/ScreenFit.h"

#include <functional>
#include <string>
#include <vector>

namespace orb {
class Label;
class Menu;
class MenuFocus;
} // namespace orb
namespace Kiv::UI {
class MISprite;
}

class KivPanel : public orb::Layer {
public:
    // Above every node of the screens a panel is shown over.
    static constexpr int kZ = 1000;
    // Press animation of a text button (its action fires 1.3 times later, as every button's).
    static constexpr float kPressSec = 0.12f;
    static constexpr const char* kFontSemiBold = "fonts/TitilliumWeb-SemiBold.ttf";
    static constexpr const char* kFontBlack = "fonts/TitilliumWeb-Black.ttf";

    KivPanel();
    ~KivPanel() override;
    // Backdrop, title, the menu and the focus; false when the engine layer fails.
    bool init(const std::string& title);

    // Adds the panel over the running scene, hiding the focus frames shown behind it (false
    // without a scene).
    bool open();
    // Removes the panel and shows the hidden focus frames again; `onClose` runs first.
    void close();

    // A button showing `text` (SemiBold, `sizePt`) centred at the grid point `at`, added to the
    // focus order when `focusable`. Null without the font.
    Kiv::UI::MISprite* addTextButton(const std::string& text, float sizePt, orb::Vec2 at,
                                     orb::MenuItem::Callback action, bool focusable = true);
    // A button whose image is `image` (content size: the touch area), centred at the grid point
    // `at`.
    Kiv::UI::MISprite* addButton(orb::Node* image, orb::Vec2 at, orb::MenuItem::Callback action,
                                 bool focusable = true);
    // A label (null without its font), a child of `parent` at `at` of its space; with no parent,
    // a child of the panel at the grid point `at`.
    orb::Label* addLabel(const std::string& text, const char* font, float sizePt, orb::Vec2 at,
                         orb::Vec2 anchor = {0.5f, 0.5f}, orb::Node* parent = nullptr);
    // The BACK button near the bottom (closes the panel).
    Kiv::UI::MISprite* addBackButton();
    // Hands the focusable buttons to the focus, the first one focused.
    void focusButtons();
    // Places every label and button of the panel for the view as it is now.
    void layout();
    void onEnter() override;
    void onExit() override;

    // The KivPanel over `scene` drawn last (null when none is shown).
    static KivPanel* topOf(orb::Scene* scene);

    std::function<void()> onClose;
    orb::Label* title = nullptr;
    orb::Menu* menu = nullptr;
    orb::MenuFocus* focus = nullptr;
    Kiv::UI::MISprite* backButton = nullptr;
    std::vector<orb::MenuItem*> focusOrder; // the focusable buttons, in the order made

protected:
    std::vector<orb::RefPtr<orb::Node>> hiddenFocus_;

    // A key the panel uses before the focus does (true: used). The back key closes.
    virtual bool onKey(orb::KeyCode key);

    // Grid units: m = W / 9; the middle column and a height `m` multiples of m above the bottom.
    static constexpr float kM = 40;
    static constexpr float centerX() { return 4.5f * kM; }
    static constexpr float rowY(float m) { return m * kM; }

private:
    struct Placed {
        orb::Node* node; // a child of the panel or of its menu
        orb::Vec2 at;    // grid point
        bool inMenu;
    };
    std::vector<Placed> placed_;
    Kiv::UI::ViewWatch viewWatch_;
};

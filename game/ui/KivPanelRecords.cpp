// KivPanelRecords: the two lists and the hook into the desktop services.
//
// Rows are columns of labels (rank, score, date; or name, level and date) so the figures line
// up whatever the font's widths; an empty list says so instead of showing nothing.
#include "ui/KivPanelRecords.h"

#include "platform/KivLocalRecords.h"
#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"
#include "render/Label.h"

#include <cctype>

namespace {
// Heights count in m (40 units) above the visible bottom: the first row sits at 12.4 * 40 = 496,
// and a tenth one at 12.4 - 9 * 0.82 = 5.02 m.
constexpr float kFirstRowM = 12.4f;
constexpr float kRowStepM = 0.82f;
constexpr float kAchievementStepM = 1.5f;
constexpr orb::Color4B kDim(150, 160, 200, 255);
constexpr orb::Color4B kFigure(120, 240, 255, 255);
constexpr orb::Color4B kBest(255, 210, 90, 255);
// Every achievement the game services know of.
constexpr int kAchievementCount = int(KivServices::GooglePlay::ID_ACH::Level15) + 1;
} // namespace

orb::RefPtr<KivPanelRecords> KivPanelRecords::create(Kind kind, const KivLocalRecords& records) {
    return orb::createWithInit<KivPanelRecords>(kind, records);
}

KivPanelRecords* KivPanelRecords::show(Kind kind, const KivLocalRecords& records) {
    // `panel` is the owning reference here and ends with this call. After open succeeds the
    // scene's tree keeps the panel alive, so the plain pointer returned is a view that must not
    // outlive its stay in the scene.
    auto panel = create(kind, records);
    if (!panel || !panel->open()) return nullptr;
    return panel.get();
}

void KivPanelRecords::attachTo(KivServicesDesktop& services) {
    KivServicesDesktop* s = &services; // the hooks live in the plug-in itself
    // getRecords is called when the hook fires, not when it is attached, so each panel lists the
    // records of that moment.
    services.onShowLeaderboard = [s] { show(Kind::Leaderboard, s->getRecords()); };
    services.onShowAchievements = [s] { show(Kind::Achievements, s->getRecords()); };
}

KivPanelRecords::KivPanelRecords() = default;
KivPanelRecords::~KivPanelRecords() = default;

// The length is tested first, which keeps the four index reads and both substr calls in range.
// Only the separators are checked, not the digits. The seconds and the Z are dropped without any
// time zone conversion, so the time shown is still UTC.
std::string KivPanelRecords::shortDate(const std::string& iso) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (iso.size() >= 16 && iso[4] == '-' && iso[7] == '-' && iso[10] == 'T' && iso[13] == ':')
        return iso.substr(0, 10) + " " + iso.substr(11, 5);
    return iso;
}

std::string KivPanelRecords::displayName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    // Works byte by byte, so the result is as long as the name. The cast matters because
    // std::toupper is undefined for a negative char.
    for (char c : name)
        out.push_back(c == '_' ? ' ' : char(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

bool KivPanelRecords::init(Kind k, const KivLocalRecords& records) {
    kind = k;
    // The base init comes first because it makes the menu and the focus that the button calls at
    // the end rely on.
    if (!KivPanel::init(kind == Kind::Leaderboard ? "BEST SCORES" : "ACHIEVEMENTS")) return false;
    const float cx = centerX();
    const float text = 0.55f * kM, small = 0.42f * kM;
    auto rowAt = [&](size_t i) { return rowY(kFirstRowM - kRowStepM * float(i)); };
    // addLabel gives null without its font. The row is then not drawn, but its text still goes
    // into `lines`.
    auto colour = [](orb::Label* l, orb::Color4B c) {
        if (l) l->setTextColor(c);
    };

    if (kind == Kind::Leaderboard) {
        const auto& scores = records.getScores();
        // Rows keep the order of getScores: the rank is just the index plus one and the first row
        // gets the gold figure, so the list has to arrive sorted best first.
        for (size_t i = 0; i < scores.size(); ++i) {
            const float y = rowAt(i);
            const std::string rank = std::to_string(i + 1);
            const std::string figure = std::to_string(scores[i].score);
            const std::string date = shortDate(scores[i].date);
            // Rank and figure are anchored at their right edge, so their last digits line up; the
            // date is anchored at its left edge, 0.5 m (20 units) to the right of the figure's
            // end.
            colour(addLabel(rank, kFontSemiBold, text, {cx - 3.2f * kM, y}, {1, 0.5f}), kDim);
            colour(addLabel(figure, kFontSemiBold, text, {cx - 0.6f * kM, y}, {1, 0.5f}),
                   i == 0 ? kBest : kFigure);
            colour(addLabel(date, kFontSemiBold, small, {cx - 0.1f * kM, y}, {0, 0.5f}), kDim);
            lines.push_back(rank + "  " + figure + "  " + date);
        }
        if (scores.empty()) {
            // Placed where a third row would be, at 12.4 - 2 * 0.82 = 10.76 m.
            addLabel("NO SCORES YET", kFontSemiBold, text, {cx, rowAt(2)});
            lines.push_back("NO SCORES YET");
        }
    } else {
        const auto& unlocked = records.getAchievements();
        for (size_t i = 0; i < unlocked.size(); ++i) {
            // Two lines each: the name, then when and at which level it came.
            const float y = rowY(kFirstRowM - kAchievementStepM * float(i));
            const std::string name = displayName(unlocked[i].name);
            const std::string detail = "AT LEVEL " + std::to_string(unlocked[i].level) + ", " +
                                       shortDate(unlocked[i].date);
            colour(addLabel(name, kFontSemiBold, text, {cx - 3.6f * kM, y}, {0, 0.5f}), kBest);
            colour(
                addLabel(detail, kFontSemiBold, small, {cx - 3.6f * kM, y - 0.6f * kM}, {0, 0.5f}),
                kDim);
            lines.push_back(name + "  " + detail);
        }
        const std::string count = std::to_string(unlocked.size()) + " OF " +
                                  std::to_string(kAchievementCount) + " UNLOCKED";
        // With nothing unlocked the hint replaces the count. Neither text goes into `lines`, which
        // therefore stays empty for an empty achievements list, unlike the leaderboard's.
        colour(addLabel(unlocked.empty() ? "NONE YET: REACH LEVEL 3" : count, kFontSemiBold, small,
                        {cx, rowY(4.2f)}),
               kDim);
    }
    addBackButton();
    // Has to follow the last button added, since it hands over the focus order gathered so far;
    // here that is BACK alone.
    focusButtons();
    return true;
}

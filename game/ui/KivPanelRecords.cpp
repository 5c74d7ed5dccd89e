// KivPanelRecords: the two lists and the hook into the desktop services.
//
// Rows are columns of labels (rank, score, date; or name, level and date) so the figures line
// up whatever the font's widths; an empty list of scores says so instead of showing nothing, and
// the achievements list shows all five, locked or not.
#include "ui/KivPanelRecords.h"

#include "platform/KivLocalRecords.h"
#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"
#include "render/Label.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {
constexpr float kFirstRowM = 12.4f;
constexpr float kRowStepM = 0.82f;
constexpr float kAchievementStepM = 1.5f;
constexpr orb::Color4B kDim(150, 160, 200, 255);
constexpr orb::Color4B kFigure(120, 240, 255, 255);
constexpr orb::Color4B kBest(255, 210, 90, 255);
constexpr orb::Color4B kLocked(110, 115, 150, 255);
constexpr orb::Color4B kLockedDetail(90, 95, 125, 255);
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
    if (!KivPanel::init(kind == Kind::Leaderboard ? "BEST SCORES" : "ACHIEVEMENTS")) return false;
    const float cx = centerX();
    const float text = 0.55f * kM, small = 0.42f * kM;
    auto rowAt = [&](size_t i) { return rowY(kFirstRowM - kRowStepM * float(i)); };
    auto colour = [](orb::Label* l, orb::Color4B c) {
        if (l) l->setTextColor(c);
    };

    if (kind == Kind::Leaderboard) {
        const auto& scores = records.getScores();
        for (size_t i = 0; i < scores.size(); ++i) {
            const float y = rowAt(i);
            const std::string rank = std::to_string(i + 1);
            const std::string figure = std::to_string(scores[i].score);
            const std::string date = shortDate(scores[i].date);
            colour(addLabel(rank, kFontSemiBold, text, {cx - 3.2f * kM, y}, {1, 0.5f}), kDim);
            colour(addLabel(figure, kFontSemiBold, text, {cx - 0.6f * kM, y}, {1, 0.5f}),
                   i == 0 ? kBest : kFigure);
            colour(addLabel(date, kFontSemiBold, small, {cx - 0.1f * kM, y}, {0, 0.5f}), kDim);
            lines.push_back(rank + "  " + figure + "  " + date);
        }
        if (scores.empty()) {
            addLabel("NO SCORES YET", kFontSemiBold, text, {cx, rowAt(2)});
            lines.push_back("NO SCORES YET");
        }
    } else {
        // Every achievement, in the order of its level: the unlocked ones bright with when they
        // came, the locked ones dimmed with what unlocks them.
        using ACH = KivServices::GooglePlay::ID_ACH;
        const struct {
            ACH id;
            int level;
        } all[] = {{ACH::Level3, 3},
                   {ACH::Level5, 5},
                   {ACH::Level10, 10},
                   {ACH::Level13, 13},
                   {ACH::Level15, 15}};
        static_assert(std::size(all) == size_t(kAchievementCount));
        const auto& unlocked = records.getAchievements();
        const auto& play = KivServices::getInstance()->getGooglePlay();
        size_t count = 0;
        for (size_t i = 0; i < std::size(all); ++i) {
            const std::string& id = play.name(all[i].id);
            const auto got =
                std::find_if(unlocked.begin(), unlocked.end(),
                             [&id](const KivLocalRecords::Achievement& a) { return a.name == id; });
            const bool done = got != unlocked.end();
            count += done ? 1 : 0;
            // Two lines each: the name, then when and at which level it came, or what it asks.
            const float y = rowY(kFirstRowM - kAchievementStepM * float(i));
            const std::string name = displayName(id);
            const std::string detail =
                done ? "AT LEVEL " + std::to_string(got->level) + ", " + shortDate(got->date)
                     : "LOCKED: REACH LEVEL " + std::to_string(all[i].level);
            colour(addLabel(name, kFontSemiBold, text, {cx - 3.6f * kM, y}, {0, 0.5f}),
                   done ? kBest : kLocked);
            colour(
                addLabel(detail, kFontSemiBold, small, {cx - 3.6f * kM, y - 0.6f * kM}, {0, 0.5f}),
                done ? kDim : kLockedDetail);
            lines.push_back(name + "  " + detail);
        }
        colour(addLabel(std::to_string(count) + " OF " + std::to_string(kAchievementCount) +
                            " UNLOCKED",
                        kFontSemiBold, small, {cx, rowY(4.2f)}),
               kDim);
    }
    addBackButton();
    focusButtons();
    return true;
}

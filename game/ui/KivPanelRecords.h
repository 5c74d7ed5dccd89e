// KivPanelRecords: what the desktop keeps instead of a phone's game services, shown when the
// leaderboard or achievements button is pressed: this machine's ten best scores with their
// dates, best first, or the unlocked achievements with the level that unlocked them and when.
//
// It reads a KivLocalRecords once, when built (the list cannot change while it is shown), and
// only reads it. `attachTo` lets the desktop services plug-in open it over the running scene,
// so the buttons keep calling the services facade as on a phone. Main thread only.
#pragma once

#include "ui/KivPanel.h"

#include <string>
#include <vector>

class KivLocalRecords;
class KivServicesDesktop;

class KivPanelRecords : public KivPanel {
public:
    enum class Kind { Leaderboard, Achievements };

    // A new panel listing `records`; null when creation fails.
    static orb::RefPtr<KivPanelRecords> create(Kind kind, const KivLocalRecords& records);
    // Creates one and shows it over the running scene (null when it could not be shown).
    static KivPanelRecords* show(Kind kind, const KivLocalRecords& records);
    // Makes `services` show the panels of its records when asked to show the views.
    static void attachTo(KivServicesDesktop& services);

    KivPanelRecords();
    ~KivPanelRecords() override;
    bool init(Kind kind, const KivLocalRecords& records);

    // "2031-07-04T18:20:00Z" as "2031-07-04 18:20"; other text as it stands.
    static std::string shortDate(const std::string& isoDate);
    // "level_10" as "LEVEL 10": capitals, underscores as spaces.
    static std::string displayName(const std::string& achievement);

    Kind kind = Kind::Leaderboard;
    // The text of each listed row, top to bottom ("1  1234  2031-07-04 18:20"), for tests
    // and the report of what is shown.
    std::vector<std::string> lines;
};

// KivServicesDesktop: the desktop stand-in for the service plug-ins: one debug line per call
// under the tag "SERVICES"; the game services keep what a phone's would, on this machine
// (KivLocalRecords: the ten best scores of leaderboard "ldb1" and the unlocked achievements).
// Other queries answer as an offline device would (false, 0, empty text). The views are not
// drawn here: "lb_showLeaderboard" and "ach_showAchievements" call the hooks a screen installs
// (nothing happens without one). Main thread only.
#pragma once

#include "platform/KivLocalRecords.h"
#include "platform/KivServicesPlugin.h"

#include <functional>

class KivServicesDesktop : public KivServicesPlugin {
public:
    // The leaderboard whose scores are kept.
    static constexpr const char* kLeaderboard = "ldb1";

    explicit KivServicesDesktop(KivLocalRecords::Clock now = {});

    // Logs the call; keeps submitted scores and unlocked achievements; answers queries with
    // their "nothing available" value.
    orb::Value call(const KivServiceCall& call) override;

    // The kept records (read from the data folder on first use and when it changes).
    KivLocalRecords& getRecords();
    // The records' saves wait for flushSaves() while on (nothing is read for this).
    void deferSaves(bool on) { records_.deferSaves(on); }
    void flushSaves() { records_.flushSaves(); }

    // Called on "lb_showLeaderboard" for "ldb1" and on "ach_showAchievements".
    std::function<void()> onShowLeaderboard;
    std::function<void()> onShowAchievements;

private:
    KivLocalRecords records_;
};

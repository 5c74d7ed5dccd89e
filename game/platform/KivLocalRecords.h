// KivLocalRecords: what a phone's game services would keep, kept on this machine: the ten best
// scores with their dates (the property list "SCORES" in the writable directory: an array of up
// to ten dicts, "score" integer and "date" ISO-8601 text, best first) and the unlocked
// achievements with the level that unlocked them ("ACHIEVEMENTS": an array of dicts "name",
// "level", "date", in unlock order).
//
// Both files are SavedFiles (atomic writes, last good copies, damaged files kept aside, one log
// line). It does not show anything; screens read `getScores` and `getAchievements`. Dates come
// from the clock given at creation (the system's UTC time by default); nothing in the game's
// rules reads them. Main thread only.
#pragma once

#include "data/SavedFile.h"

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

class KivLocalRecords {
public:
    static constexpr size_t kMaxScores = 10;

    struct Score {
        int score = 0;
        std::string date; // ISO-8601, UTC ("2031-07-04T18:20:00Z")
        bool operator==(const Score&) const = default;
    };
    struct Achievement {
        std::string name; // "level_3" ...
        int level = 0;    // the level that unlocked it
        std::string date;
        bool operator==(const Achievement&) const = default;
    };
    // The current time as ISO-8601 text.
    using Clock = std::function<std::string()>;

    // Nothing is read until `load` (the writable directory may not be chosen yet).
    explicit KivLocalRecords(Clock now = {});

    // Reads both files from the current writable directory.
    void load();
    // Reads them again when the writable directory changed since the last load (or never was).
    void loadIfMoved();

    // Inserts a game's score in order (after the entries it ties with, so the older comes
    // first) and drops an eleventh; a score equal to the best already listed is that best sent
    // again, not a new run, and changes nothing, as does a score of 0 or less. True when the list
    // changed (and was saved).
    bool submitScore(int score);
    // Records the achievement with its level the first time; later unlocks change nothing.
    bool unlock(const std::string& name, int level);

    // Saves wait for flushSaves() while on (see Kiv::SavedFile::deferWrites).
    void deferSaves(bool on);
    void flushSaves();

    const std::vector<Score>& getScores() const { return scores_; }
    const std::vector<Achievement>& getAchievements() const { return achievements_; }

    // `t` as "YYYY-MM-DDTHH:MM:SSZ".
    static std::string isoDate(std::time_t t);

    // The files' names and shapes: a list of dicts with an integer "score" and a text "date";
    // a list of dicts with a text "name", an integer "level" and a text "date".
    static constexpr const char* kScoresFile = "SCORES";
    static constexpr const char* kAchievementsFile = "ACHIEVEMENTS";
    static bool isScoresList(const orb::Value& v);
    static bool isAchievementsList(const orb::Value& v);

private:
    void saveScores(Kiv::SavedFile::Fewer fewer = Kiv::SavedFile::Fewer::Refused);
    void saveAchievements(Kiv::SavedFile::Fewer fewer = Kiv::SavedFile::Fewer::Refused);

    Clock now_;
    Kiv::SavedFile scoresFile_;
    Kiv::SavedFile achievementsFile_;
    std::string loadedFrom_;
    bool loaded_ = false;
    std::vector<Score> scores_;
    std::vector<Achievement> achievements_;
};

// KivLocalRecords: the local leaderboard and achievements files.
//
// A file is damaged when any entry is not the dict its list holds (a score without an integer
// "score" or a text "date", an achievement without its "name"): then the whole file is kept
// aside and the last good copy read, rather than silently dropping what may be the player's
// best run. A readable list out of order or longer than ten is put in order (ties keep their
// file order) and cut to ten. Main thread only.
#include "platform/KivLocalRecords.h"

#include "platform/FileUtils.h"

#include <algorithm>

namespace {
constexpr const char* kTag = "RECORDS";

using orb::Value;

bool isText(const orb::ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->second.getType() == Value::Type::String;
}

bool isInt(const orb::ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->second.getType() == Value::Type::Int;
}

// Every element a dict with the integer and text members named.
bool isListOf(const Value& v, std::initializer_list<const char*> ints,
              std::initializer_list<const char*> texts) {
    if (v.getType() != Value::Type::Vector) return false;
    for (const Value& e : v.asValueVector()) {
        if (e.getType() != Value::Type::Map) return false;
        for (const char* k : ints)
            if (!isInt(e.asValueMap(), k)) return false;
        for (const char* k : texts)
            if (!isText(e.asValueMap(), k)) return false;
    }
    return true;
}

} // namespace

KivLocalRecords::KivLocalRecords(Clock now)
    : now_(std::move(now)), scoresFile_(kScoresFile, kTag, "scores file"),
      achievementsFile_(kAchievementsFile, kTag, "achievements file") {
    if (!now_) now_ = [] { return isoDate(std::time(nullptr)); };
}

bool KivLocalRecords::isScoresList(const Value& v) { return isListOf(v, {"score"}, {"date"}); }

bool KivLocalRecords::isAchievementsList(const Value& v) {
    return isListOf(v, {"level"}, {"name", "date"});
}

std::string KivLocalRecords::isoDate(std::time_t t) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buf;
}

void KivLocalRecords::loadIfMoved() {
    if (!loaded_ || orb::FileUtils::getInstance()->getWritablePath() != loadedFrom_) load();
}

void KivLocalRecords::load() {
    // A save still waiting belongs to the folder it was made in.
    flushSaves();
    loaded_ = true;
    loadedFrom_ = orb::FileUtils::getInstance()->getWritablePath();
    scoresFile_.resetWarnings();
    achievementsFile_.resetWarnings();

    scores_.clear();
    const Kiv::SavedFile::Loaded s = scoresFile_.load(isScoresList);
    for (const Value& e : s.value.asValueVector())
        scores_.push_back(
            {e.asValueMap().at("score").asInt(), e.asValueMap().at("date").asString()});
    std::stable_sort(scores_.begin(), scores_.end(),
                     [](const Score& a, const Score& b) { return a.score > b.score; });
    if (scores_.size() > kMaxScores) scores_.resize(kMaxScores);
    // The list's own rule dropped entries past the tenth: saved at once, on purpose, so the
    // last good copy follows the list from now on.
    if (scores_.size() < s.value.asValueVector().size())
        saveScores(Kiv::SavedFile::Fewer::Intended);

    achievements_.clear();
    const Kiv::SavedFile::Loaded a = achievementsFile_.load(isAchievementsList);
    for (const Value& e : a.value.asValueVector()) {
        const orb::ValueMap& m = e.asValueMap();
        const std::string name = m.at("name").asString();
        // A name twice keeps its first unlock.
        if (std::none_of(achievements_.begin(), achievements_.end(),
                         [&](const Achievement& x) { return x.name == name; }))
            achievements_.push_back({name, m.at("level").asInt(), m.at("date").asString()});
    }
    if (achievements_.size() < a.value.asValueVector().size())
        saveAchievements(Kiv::SavedFile::Fewer::Intended);
}

void KivLocalRecords::deferSaves(bool on) {
    scoresFile_.deferWrites(on);
    achievementsFile_.deferWrites(on);
}

void KivLocalRecords::flushSaves() {
    scoresFile_.flush();
    achievementsFile_.flush();
}

void KivLocalRecords::saveScores(Kiv::SavedFile::Fewer fewer) {
    orb::ValueVector out;
    for (const Score& e : scores_) {
        orb::ValueMap m;
        m["score"] = Value(e.score);
        m["date"] = Value(e.date);
        out.emplace_back(std::move(m));
    }
    scoresFile_.write(Value(std::move(out)), fewer);
}

void KivLocalRecords::saveAchievements(Kiv::SavedFile::Fewer fewer) {
    orb::ValueVector out;
    for (const Achievement& a : achievements_) {
        orb::ValueMap m;
        m["name"] = Value(a.name);
        m["level"] = Value(a.level);
        m["date"] = Value(a.date);
        out.emplace_back(std::move(m));
    }
    achievementsFile_.write(Value(std::move(out)), fewer);
}

bool KivLocalRecords::submitScore(int score) {
    loadIfMoved();
    // A game that scored nothing is no best run; it is also the saved best a fresh install's
    // menu sends on every visit, which would otherwise list a 0 before anything was played.
    if (score <= 0) return false;
    if (!scores_.empty() && scores_.front().score == score) return false;
    // After every entry it ties with: the older entry stays first.
    auto at = std::find_if(scores_.begin(), scores_.end(),
                           [score](const Score& e) { return e.score < score; });
    if (at == scores_.end() && scores_.size() >= kMaxScores) return false; // would be eleventh
    scores_.insert(at, Score{score, now_()});
    if (scores_.size() > kMaxScores) scores_.resize(kMaxScores);
    saveScores();
    return true;
}

bool KivLocalRecords::unlock(const std::string& name, int level) {
    loadIfMoved();
    if (std::any_of(achievements_.begin(), achievements_.end(),
                    [&](const Achievement& a) { return a.name == name; }))
        return false;
    achievements_.push_back({name, level, now_()});
    saveAchievements();
    return true;
}

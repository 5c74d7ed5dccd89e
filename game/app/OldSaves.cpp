// Kiv::OldSaves: the merge of each kept file and the renaming of what was brought over.
//
// Our own file is loaded through its SavedFile first, with all of its rules (a damaged one set
// aside, a missing one restored from its copy), so the merge sees what the game would. The old
// folder is only read, and renamed into, never written. A file is written only when the merge
// changed it; the old one is renamed only after that write succeeded (or nothing needed one).
#include "app/OldSaves.h"

#include "data/GD.h"
#include "data/SavedFile.h"
#include "data/Settings.h"

#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/KivLocalRecords.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Kiv::OldSaves {

namespace {
namespace fs = std::filesystem;
using orb::Value;
using orb::ValueMap;
using orb::ValueVector;

bool isMap(const Value& v) { return v.getType() == Value::Type::Map; }

// Modification time of a file, none when it is not there.
std::optional<fs::file_time_type> modified(const std::string& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return t;
}

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int intOf(const ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->second.getType() == Value::Type::Int ? it->second.asInt() : 0;
}

// Ours, with the higher best and stars, and any key only the old file has.
Value mergeGD(const Value& ours, const Value& old) {
    ValueMap out = ours.asValueMap();
    const ValueMap& o = old.asValueMap();
    for (const auto& [key, value] : o)
        out.emplace(key, value);
    for (const char* key : {"SCORE", "CNT_STARS"})
        out[key] = Value(std::max(intOf(ours.asValueMap(), key), intOf(o, key)));
    return Value(std::move(out));
}

// Both lists, best first (ties: ours first), one entry per score and date, the ten best.
Value mergeScores(const Value& ours, const Value& old) {
    ValueVector all = ours.asValueVector();
    for (const Value& e : old.asValueVector())
        all.push_back(e);
    std::stable_sort(all.begin(), all.end(), [](const Value& a, const Value& b) {
        return a.asValueMap().at("score").asInt() > b.asValueMap().at("score").asInt();
    });
    ValueVector out;
    for (const Value& e : all) {
        const auto same = [&](const Value& x) {
            return x.asValueMap().at("score") == e.asValueMap().at("score") &&
                   x.asValueMap().at("date") == e.asValueMap().at("date");
        };
        if (std::none_of(out.begin(), out.end(), same)) out.push_back(e);
    }
    if (out.size() > KivLocalRecords::kMaxScores) out.resize(KivLocalRecords::kMaxScores);
    return Value(std::move(out));
}

// Ours, then the old unlocks we do not have.
Value mergeAchievements(const Value& ours, const Value& old) {
    ValueVector out = ours.asValueVector();
    for (const Value& e : old.asValueVector()) {
        const auto same = [&](const Value& x) {
            return x.asValueMap().at("name") == e.asValueMap().at("name");
        };
        if (std::none_of(out.begin(), out.end(), same)) out.push_back(e);
    }
    return Value(std::move(out));
}

struct Kind {
    const char* name;
    const char* what; // as log lines name it
    SavedFile::ShapeCheck shape;
    // The merge of ours with the old one; `oldIsNewer` when the old file was saved later.
    std::function<Value(const Value& ours, const Value& old, bool oldIsNewer)> merge;
    // What the merged value holds, for the log line.
    std::function<std::string(const Value&)> describe;
};

const std::vector<Kind>& kinds() {
    static const std::vector<Kind> list = {
        {GD::pathGDFile, "saved-data file", isMap,
         [](const Value& ours, const Value& old, bool) { return mergeGD(ours, old); },
         [](const Value& v) {
             return "best " + std::to_string(intOf(v.asValueMap(), "SCORE")) + ", " +
                    std::to_string(intOf(v.asValueMap(), "CNT_STARS")) + " stars";
         }},
        {pathSettingsFile, "settings file", isMap,
         [](const Value& ours, const Value& old, bool oldIsNewer) {
             return oldIsNewer ? old : ours;
         },
         [](const Value&) { return std::string(); }},
        {KivLocalRecords::kScoresFile, "scores file", KivLocalRecords::isScoresList,
         [](const Value& ours, const Value& old, bool) { return mergeScores(ours, old); },
         [](const Value& v) { return std::to_string(v.asValueVector().size()) + " scores"; }},
        {KivLocalRecords::kAchievementsFile, "achievements file",
         KivLocalRecords::isAchievementsList,
         [](const Value& ours, const Value& old, bool) { return mergeAchievements(ours, old); },
         [](const Value& v) { return std::to_string(v.asValueVector().size()) + " achievements"; }},
    };
    return list;
}

// Renames the old file and its copy aside; false when one that is there could not be.
bool markMoved(const std::string& oldPath) {
    bool ok = true;
    for (const std::string& p : {oldPath, oldPath + kLastGoodSuffix}) {
        std::error_code ec;
        if (exists(p)) fs::rename(p, p + kMovedSuffix, ec);
        ok = ok && !ec;
    }
    return ok;
}

} // namespace

std::string mergeFrom(const std::string& oldDir) {
    // Without its '/', so that a file in the folder's place is seen as one.
    const std::string bare = oldDir.substr(0, oldDir.find_last_not_of('/') + 1);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(bare, ec))) return {};
    std::string line;
    if (!fs::is_directory(bare, ec) || ::access(bare.c_str(), R_OK | X_OK) != 0) {
        line = "the old save folder '" + oldDir + "' cannot be read; it is left as it is";
        ORB_LOGW("SAVE", "%s", line.c_str());
        return line;
    }
    const std::string ourDir = orb::FileUtils::getInstance()->getWritablePath();
    std::vector<std::string> brought, trouble;
    for (const Kind& kind : kinds()) {
        const std::string oldPath = oldDir + kind.name;
        if (!exists(oldPath) && !exists(oldPath + kLastGoodSuffix)) continue;
        const SavedFile::Loaded old = SavedFile::peek(oldPath, kind.shape);
        if (old.value.isNull()) {
            trouble.push_back("'" + oldPath + "' cannot be read as a " + kind.what +
                              " and is left as it is");
            continue;
        }
        const auto ourTime = modified(ourDir + kind.name);
        const auto oldTime = modified(old.restored ? oldPath + kLastGoodSuffix : oldPath);
        const bool oldIsNewer = oldTime && (!ourTime || *oldTime > *ourTime);

        SavedFile ours(kind.name, "SAVE", kind.what);
        const SavedFile::Loaded current = ours.load(kind.shape);
        const bool haveOurs = !current.value.isNull();
        const Value merged =
            haveOurs ? kind.merge(current.value, old.value, oldIsNewer) : old.value;
        if (!haveOurs || !(merged == current.value)) {
            // The old values may hold fewer entries than a copy of ours (newer settings).
            if (!ours.write(merged, SavedFile::Fewer::Intended)) {
                trouble.push_back("'" + oldPath + "' could not be brought over (" +
                                  ours.getWriteError() + ") and is left as it is");
                continue;
            }
            const std::string holds = kind.describe(merged);
            brought.push_back(std::string(kind.name) + (holds.empty() ? "" : " (" + holds + ")"));
        }
        if (!markMoved(oldPath))
            trouble.push_back("'" + oldPath + "' could not be renamed '" + kind.name +
                              kMovedSuffix + "'");
    }
    if (!brought.empty()) {
        line = "brought over from the old save folder '" + oldDir + "' into '" + ourDir + "':";
        for (size_t i = 0; i < brought.size(); ++i)
            line += (i == 0 ? " " : ", ") + brought[i];
        line += std::string("; the old files are kept, renamed '*") + kMovedSuffix + "'";
    }
    for (const std::string& t : trouble)
        line += (line.empty() ? "" : "; ") + t;
    if (!line.empty()) ORB_LOGW("SAVE", "%s", line.c_str());
    return line;
}

std::string atLaunch() {
    auto* files = orb::FileUtils::getInstance();
    if (files->isWritablePathOverridden()) return {};
    return mergeFrom(orb::FileUtils::defaultWritablePath(kOldFolderName));
}

} // namespace Kiv::OldSaves

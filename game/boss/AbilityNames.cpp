// Kiv::Abilities: the name table and the --ability list reader.
#include "boss/AbilityNames.h"

#include <array>

namespace Kiv::Abilities {
namespace {
// Indexed by the numeric value of Id in name() and searched by fromName(), so a new attack needs
// its entry at the same position in both lists.
constexpr auto kNames = std::to_array<const char*>({
    "Aim",
    "Rockets",
    "SuperExplosionWithShield",
    "Cat",
    "Pony",
    "Boomerang",
    "Popcorn",
    "Spiral",
    "PortalRockets",
    "Lasers",
});
// Compares the sizes only; two swapped names would still compile.
static_assert(kNames.size() == kCount, "one name per attack, in the order of Id");
} // namespace

const char* name(Id id) {
    // An Id cast from an out-of-range number yields "?" instead of reading past the table.
    const int i = static_cast<int>(id);
    return i >= 0 && i < kCount ? kNames[static_cast<size_t>(i)] : "?";
}

std::optional<Id> fromName(std::string_view text) {
    for (int i = 0; i < kCount; ++i)
        if (text == kNames[static_cast<size_t>(i)]) return static_cast<Id>(i);
    return std::nullopt;
}

const std::vector<Id>& all() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<Id> ids = [] {
        std::vector<Id> v;
        for (int i = 0; i < kCount; ++i)
            v.push_back(static_cast<Id>(i));
        return v;
    }();
    return ids;
}

// Order and duplicates are kept: "Rockets,Aim" cuts at comma 7, resumes at 8 and gives {1, 0}.
bool parseList(std::string_view text, std::vector<Id>& out, std::string& error) {
    std::vector<Id> ids;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // After a trailing comma start equals the text's length, which substr accepts, giving an
        // empty item that is refused.
        const std::string_view item = text.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        const std::optional<Id> id = fromName(item);
        if (!id) {
            std::string known;
            for (const char* n : kNames)
                known += (known.empty() ? "" : ", ") + std::string(n);
            error = item.empty() ? std::string("an empty ability name")
                                 : "unknown ability '" + std::string(item) + "'";
            error += " (one of " + known + ")";
            return false;
        }
        ids.push_back(*id);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Reached only when every item matched, so a failed call leaves out untouched.
    out = std::move(ids);
    return true;
}

} // namespace Kiv::Abilities

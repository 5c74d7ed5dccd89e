// Kiv::Abilities: the ten boss attacks by number and by name, in the order the boss creates them.
//
// The one table of attack names: the boss's lists, the run driver's --ability option, its
// report, the scenario tests and the benchmarks all read it, so a name is spelt in one place.
// Pure data; main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kiv::Abilities {

// Creation order of the boss; the numbers index its ten abilities.
enum class Id : int {
    Aim = 0,
    Rockets,
    SuperExplosionWithShield,
    Cat,
    Pony,
    Boomerang,
    Popcorn,
    Spiral,
    PortalRockets,
    Lasers,
};
inline constexpr int kCount = 10;
static_assert(static_cast<int>(Id::Lasers) == kCount - 1, "kCount must count every attack");

// The name of an attack as the command line and the report spell it ("Rockets").
const char* name(Id id);
// The attack called `text` (exact spelling), or nothing.
std::optional<Id> fromName(std::string_view text);
// Every attack, in creation order.
const std::vector<Id>& all();
// Reads a comma-separated list of names ("Rockets,Aim"); false with `error` set on an empty
// list, an empty item or an unknown name.
bool parseList(std::string_view text, std::vector<Id>& out, std::string& error);

} // namespace Kiv::Abilities

// KivServices: name maps and forwarding of every facade operation to the installed plug-in.
//
// Each operation is exactly one plug-in call named after the operation, except the start-up
// of OneSignal and GoogleAnalytics, whose fixed sequences are spelled out here because their
// order is part of the contract. Results pass through untouched. Main thread only.
#include "platform/KivServices.h"

#include "platform/KivServicesDesktop.h"

#include <utility>

namespace {

// Holds the one owner of the plug-in. The function-local static is built at the first call, so
// code that runs during static initialization also finds a plug-in. It returns a reference to the
// owner, not to the plug-in, so that setPlugin can swap the content in place.
std::unique_ptr<KivServicesPlugin>& installedPlugin() {
    static std::unique_ptr<KivServicesPlugin> plugin = std::make_unique<KivServicesDesktop>();
    return plugin;
}

// Common path of every facade operation. The plug-in is fetched anew for each call, so a swap
// through setPlugin takes effect with the next operation. Operations without arguments pass an
// empty list, and the plug-in's answer is returned as it came.
orb::Value send(const char* plugin, const char* method, std::vector<orb::Value> args = {}) {
    return KivServices::plugin().call(KivServiceCall{plugin, method, std::move(args)});
}

// Returns a reference, so the fallback must be a static: a local empty string would be gone before
// the caller read it. ID_LB::Best gives "ldb1", while an enum value cast from an unlisted number
// gives "" and does not insert an entry into the map.
const std::string& lookup(const auto& map, auto id) {
    static const std::string none;
    const auto it = map.find(id);
    return it == map.end() ? none : it->second;
}

} // namespace

// --- facade -------------------------------------------------------------------------------

KivServices* KivServices::getInstance() {
    static KivServices instance;
    return &instance;
}

// One run sends eleven plug-in calls: one for Admob, four each for OneSignal and GoogleAnalytics,
// and one each for Review and GooglePlay. No flag remembers an earlier run, so a second call sends
// all eleven again.
void KivServices::init() {
    admob_.init();
    oneSignal_.init();
    googleAnalytics_.init();
    review_.init();
    googlePlay_.main_init();
}

std::unique_ptr<KivServicesPlugin> KivServices::setPlugin(std::unique_ptr<KivServicesPlugin> p) {
    // Null is replaced before the swap, which keeps the installed pointer non-null; plugin()
    // dereferences it without a check.
    if (!p) p = std::make_unique<KivServicesDesktop>();
    // The old plug-in is moved out first, since assigning over it would destroy it before it could
    // be returned. A caller that ignores the result destroys it at that point.
    std::unique_ptr<KivServicesPlugin> previous = std::move(installedPlugin());
    installedPlugin() = std::move(p);
    return previous;
}

// The reference is good only while that plug-in lives, so don't keep it across a setPlugin call.
KivServicesPlugin& KivServices::plugin() { return *installedPlugin(); }

// --- Admob --------------------------------------------------------------------------------

KivServices::Admob::Admob() : names_{{ID::GameOver, "gameover"}, {ID::HomeBanner, "homeBanner"}} {}

void KivServices::Admob::init() { send("Admob", "init"); }
// The id travels as its placement name: cache(ID::GameOver) becomes Admob.cache("gameover"). An id
// outside the map is still forwarded, with an empty name.
void KivServices::Admob::cache(ID id) { send("Admob", "cache", {name(id)}); }
void KivServices::Admob::show(ID id) { send("Admob", "show", {name(id)}); }
void KivServices::Admob::hide(ID id) { send("Admob", "hide", {name(id)}); }
bool KivServices::Admob::isAvailable(ID id) {
    // An empty answer, such as the desktop plug-in gives, reads as false.
    return send("Admob", "isAvailable", {name(id)}).asBool();
}
int KivServices::Admob::getCurrBannerWidth() { return send("Admob", "getCurrBannerWidth").asInt(); }
int KivServices::Admob::getCurrBannerHeight() {
    return send("Admob", "getCurrBannerHeight").asInt();
}
int KivServices::Admob::getCurrBannerWidthInPixel() {
    return send("Admob", "getCurrBannerWidthInPixel").asInt();
}
int KivServices::Admob::getCurrBannerHeightInPixel() {
    return send("Admob", "getCurrBannerHeightInPixel").asInt();
}
const std::string& KivServices::Admob::name(ID id) const { return lookup(names_, id); }

// --- OneSignal ----------------------------------------------------------------------------

void KivServices::OneSignal::init() {
    // The plug-in's own init goes first, and the subscription is switched on last, through the
    // same method that the game can call later to change it.
    send("OneSignal", "init");
    send("OneSignal", "promptLocation");
    send("OneSignal", "idsAvailable");
    setSubscription(true);
}
void KivServices::OneSignal::enableInAppAlertNotification(bool enable) {
    send("OneSignal", "enableInAppAlertNotification", {enable});
}
void KivServices::OneSignal::setSubscription(bool enable) {
    send("OneSignal", "setSubscription", {enable});
}

// --- GoogleAnalytics ----------------------------------------------------------------------

void KivServices::GoogleAnalytics::init() {
    // Tracking is set before the session starts, so the session's start call already follows that
    // setting. The dispatch interval comes last.
    send("GoogleAnalytics", "init");
    enableAdvertisingTracking(true);
    startSession();
    dispatchPeriodically(120);
}
void KivServices::GoogleAnalytics::logEvent(const std::string& category, const std::string& action,
                                            const std::string& label, int value) {
    // The plug-in receives the values by position, so this order is part of the contract: three
    // texts, then the integer.
    send("GoogleAnalytics", "logEvent", {category, action, label, value});
}
void KivServices::GoogleAnalytics::startSession() { send("GoogleAnalytics", "startSession"); }
void KivServices::GoogleAnalytics::stopSession() { send("GoogleAnalytics", "stopSession"); }
void KivServices::GoogleAnalytics::dispatchPeriodically(int seconds) {
    send("GoogleAnalytics", "dispatchPeriodically", {seconds});
}
void KivServices::GoogleAnalytics::enableAdvertisingTracking(bool enable) {
    send("GoogleAnalytics", "enableAdvertisingTracking", {enable});
}

// --- Review -------------------------------------------------------------------------------

void KivServices::Review::init() { send("Review", "init"); }

// --- GooglePlay ---------------------------------------------------------------------------

KivServices::GooglePlay::GooglePlay()
    : leaderboards_{{ID_LB::Best, "ldb1"}}, achievements_{{ID_ACH::Level3, "level_3"},
                                                          {ID_ACH::Level5, "level_5"},
                                                          {ID_ACH::Level10, "level_10"},
                                                          {ID_ACH::Level13, "level_13"},
                                                          {ID_ACH::Level15, "level_15"}} {}

void KivServices::GooglePlay::lb_submitScore(ID_LB id, int score) {
    // The desktop plug-in keeps a score only when it gets exactly two arguments with "ldb1" first,
    // so adding or reordering arguments here would stop scores from being saved.
    send("GooglePlay", "lb_submitScore", {name(id), score});
}
void KivServices::GooglePlay::lb_showLeaderboard(ID_LB id) {
    send("GooglePlay", "lb_showLeaderboard", {name(id)});
}
void KivServices::GooglePlay::lb_showAllLeaderboards() {
    send("GooglePlay", "lb_showAllLeaderboards");
}
void KivServices::GooglePlay::lb_getMyScore(ID_LB id, int timeSpan, int collection) {
    // The answer is dropped, as the method returns nothing; timeSpan and collection go through
    // unchecked.
    send("GooglePlay", "lb_getMyScore", {name(id), timeSpan, collection});
}
void KivServices::GooglePlay::lb_getPlayerCenteredScores(ID_LB id, int timeSpan, int collection,
                                                         int maxResults) {
    send("GooglePlay", "lb_getPlayerCenteredScores", {name(id), timeSpan, collection, maxResults});
}
void KivServices::GooglePlay::ach_unlockAchievement(ID_ACH id) {
    // Level10 is sent as "level_10", and the desktop plug-in parses the level 10 back out of that
    // text, so the names in the map must keep the "level_N" form.
    send("GooglePlay", "ach_unlockAchievement", {name(id)});
}
void KivServices::GooglePlay::ach_showAchievements() { send("GooglePlay", "ach_showAchievements"); }
void KivServices::GooglePlay::ach_loadAchievements(bool forceReload) {
    send("GooglePlay", "ach_loadAchievements", {forceReload});
}
void KivServices::GooglePlay::ach_incrementAchievement(ID_ACH id, int steps) {
    send("GooglePlay", "ach_incrementAchievement", {name(id), steps});
}
void KivServices::GooglePlay::ach_reveal(ID_ACH id) {
    send("GooglePlay", "ach_reveal", {name(id)});
}
void KivServices::GooglePlay::ach_setSteps(ID_ACH id, int steps) {
    send("GooglePlay", "ach_setSteps", {name(id), steps});
}
void KivServices::GooglePlay::main_init() { send("GooglePlay", "main_init"); }
bool KivServices::GooglePlay::main_isConnected() {
    return send("GooglePlay", "main_isConnected").asBool();
}
bool KivServices::GooglePlay::main_isSignedIn() {
    return send("GooglePlay", "main_isSignedIn").asBool();
}
void KivServices::GooglePlay::main_signin() { send("GooglePlay", "main_signin"); }
void KivServices::GooglePlay::main_signout() { send("GooglePlay", "main_signout"); }
std::string KivServices::GooglePlay::main_getPlayerId() {
    const orb::Value v = send("GooglePlay", "main_getPlayerId");
    // A null answer is turned into empty text explicitly, so the result does not depend on how a
    // null value converts to a string.
    return v.isNull() ? std::string() : v.asString();
}
std::string KivServices::GooglePlay::main_getPlayerAccountField(const std::string& field) {
    const orb::Value v = send("GooglePlay", "main_getPlayerAccountField", {field});
    return v.isNull() ? std::string() : v.asString();
}
// Makes nine separate queries, one per member, each using the member's own name as the field key.
// A field with no answer stays empty without affecting the others.
KivServices::GooglePlay::PlayerAccountData KivServices::GooglePlay::main_getPlayerAccountData() {
    PlayerAccountData d;
    d.display_name = main_getPlayerAccountField("display_name");
    d.name = main_getPlayerAccountField("name");
    d.player_id = main_getPlayerAccountField("player_id");
    d.title = main_getPlayerAccountField("title");
    d.icon_image_uri = main_getPlayerAccountField("icon_image_uri");
    d.hires_image_uri = main_getPlayerAccountField("hires_image_uri");
    d.last_play_timestamp = main_getPlayerAccountField("last_play_timestamp");
    d.retrieved_timestamp = main_getPlayerAccountField("retrieved_timestamp");
    d.server_auth_code = main_getPlayerAccountField("server_auth_code");
    return d;
}
const std::string& KivServices::GooglePlay::name(ID_LB id) const {
    // The reference points into the map of the facade's singleton, so it stays valid while that
    // object lives.
    return lookup(leaderboards_, id);
}
const std::string& KivServices::GooglePlay::name(ID_ACH id) const {
    return lookup(achievements_, id);
}

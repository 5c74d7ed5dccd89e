// KivServices: the one place where the game talks to the platform's service plug-ins. Maps
// the game's small enumerations to the names the plug-ins are configured with ("gameover",
// "homeBanner", "ldb1", "level_3" ...) and fixes the order and arguments of their start-up.
//
// Every operation forwards to the installed KivServicesPlugin (desktop logger by default; a
// recorder in tests; JNI on Android). The facade keeps no state beyond its name maps, which
// never change. Results are the plug-in's; the game ignores them. Main thread only.
#pragma once

#include "platform/KivServicesPlugin.h"

#include <map>
#include <memory>
#include <string>

class KivServices {
public:
    // Advertising: a full-screen ad between games and a banner.
    class Admob {
    public:
        enum class ID { GameOver = 0, HomeBanner = 1 };
        Admob();
        void init();
        void cache(ID id);
        void show(ID id);
        void hide(ID id);
        bool isAvailable(ID id);
        int getCurrBannerWidth();
        int getCurrBannerHeight();
        int getCurrBannerWidthInPixel();
        int getCurrBannerHeightInPixel();
        // Placement name of `id` ("" for a value outside the map).
        const std::string& name(ID id) const;

    private:
        std::map<ID, std::string> names_;
    };

    // Push notifications.
    class OneSignal {
    public:
        // Starts the plug-in, prompts for location, asks for the ids, subscribes.
        void init();
        void enableInAppAlertNotification(bool enable);
        void setSubscription(bool enable);
    };

    // Analytics.
    class GoogleAnalytics {
    public:
        // Starts the plug-in, enables ad-id tracking, starts a session, dispatches every 120 s.
        void init();
        void logEvent(const std::string& category, const std::string& action,
                      const std::string& label, int value);
        void startSession();
        void stopSession();
        void dispatchPeriodically(int seconds);
        void enableAdvertisingTracking(bool enable);
    };

    // Review prompt.
    class Review {
    public:
        void init();
    };

    // Game services: leaderboard and achievements.
    class GooglePlay {
    public:
        enum class ID_LB { Best = 0 };
        enum class ID_ACH { Level3 = 0, Level5 = 1, Level10 = 2, Level13 = 3, Level15 = 4 };

        // The signed-in player's account, read field by field.
        struct PlayerAccountData {
            std::string display_name;
            std::string name;
            std::string player_id;
            std::string title;
            std::string icon_image_uri;
            std::string hires_image_uri;
            std::string last_play_timestamp;
            std::string retrieved_timestamp;
            std::string server_auth_code;
        };

        GooglePlay();
        void lb_submitScore(ID_LB id, int score);
        void lb_showLeaderboard(ID_LB id);
        void lb_showAllLeaderboards();
        void lb_getMyScore(ID_LB id, int timeSpan, int collection);
        void lb_getPlayerCenteredScores(ID_LB id, int timeSpan, int collection, int maxResults);
        void ach_unlockAchievement(ID_ACH id);
        void ach_showAchievements();
        void ach_loadAchievements(bool forceReload);
        void ach_incrementAchievement(ID_ACH id, int steps);
        void ach_reveal(ID_ACH id);
        void ach_setSteps(ID_ACH id, int steps);
        void main_init();
        bool main_isConnected();
        bool main_isSignedIn();
        void main_signin();
        void main_signout();
        std::string main_getPlayerId();
        std::string main_getPlayerAccountField(const std::string& name);
        PlayerAccountData main_getPlayerAccountData();
        // Configured names ("" for a value outside the map).
        const std::string& name(ID_LB id) const;
        const std::string& name(ID_ACH id) const;

    private:
        std::map<ID_LB, std::string> leaderboards_;
        std::map<ID_ACH, std::string> achievements_;
    };

    // The singleton, built on first use (thread-safe first use), destroyed at exit.
    static KivServices* getInstance();

    // Starts the plug-ins: Admob, OneSignal, GoogleAnalytics, Review, then GooglePlay.
    void init();

    Admob& getAdmob() { return admob_; }
    OneSignal& getOneSignal() { return oneSignal_; }
    GoogleAnalytics& getGoogleAnalytics() { return googleAnalytics_; }
    Review& getReview() { return review_; }
    GooglePlay& getGooglePlay() { return googlePlay_; }

    // Installs the plug-in every call goes to (null restores the desktop one); returns the
    // previous one.
    static std::unique_ptr<KivServicesPlugin> setPlugin(std::unique_ptr<KivServicesPlugin> plugin);
    // The installed plug-in (the desktop logger until another is installed).
    static KivServicesPlugin& plugin();

private:
    KivServices() = default;

    Admob admob_;
    OneSignal oneSignal_;
    GoogleAnalytics googleAnalytics_;
    Review review_;
    GooglePlay googlePlay_;
};

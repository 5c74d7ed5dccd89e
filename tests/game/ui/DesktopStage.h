// A game fixture with the desktop services as on a player's machine: the desktop plug-in (its
// clock fixed) with the records views attached as at launch, and everything the intro loads.
// `topPanel` is the panel in front on the running screen.
#pragma once

#include "app/KivIntro.h"
#include "game/GameFixture.h"

#include "platform/KivServices.h"
#include "platform/KivServicesDesktop.h"
#include "scene/Director.h"
#include "ui/KivPanel.h"
#include "ui/KivPanelRecords.h"

#include <memory>

namespace gametest {

class DesktopStage : public GameTest {
public:
    void SetUp() override {
        GameTest::SetUp();
        KivIntro::initAll();
        auto plugin = std::make_unique<KivServicesDesktop>([] { return "2031-07-04T18:20:00Z"; });
        desktop = plugin.get();
        KivServices::setPlugin(std::move(plugin));
        KivPanelRecords::attachTo(*desktop);
        services = nullptr; // the recorder went with the plug-in it was
    }
    void TearDown() override {
        GameTest::TearDown();
        KivServices::setPlugin(nullptr);
    }

    static KivPanel* topPanel() {
        return KivPanel::topOf(orb::Director::getInstance()->getRunningScene());
    }

    KivServicesDesktop* desktop = nullptr;
};

} // namespace gametest

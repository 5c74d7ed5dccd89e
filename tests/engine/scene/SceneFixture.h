// A fresh Director with a running scene per test, stepped headless at 1/60 s.
#pragma once

#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"
#include "scene/Stepper.h"

#include <gtest/gtest.h>

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* d = orb::Director::getInstance();
        d->reset();
        d->setDesignResolutionSize(360, 640, orb::ResolutionPolicy::NoBorder);
        d->setFrameSize(360, 640);
        scene = orb::Scene::create();
        d->runWithScene(scene);
    }
    void TearDown() override { orb::Director::getInstance()->reset(); }
    orb::RefPtr<orb::Scene> scene;
};

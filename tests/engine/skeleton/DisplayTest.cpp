// Factory and display node: loading through search paths and the texture cache, slot sprites,
// scheduling (time scale, pause), custom-event dispatch, and the quads drawn.
#include "SkeletonTestUtil.h"
#include "support/CaptureRenderer.h"
#include "support/LogCapture.h"
#include "support/TestDir.h"

#include "platform/FileUtils.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "scene/Director.h"
#include "scene/EventDispatcher.h"
#include "scene/Scene.h"
#include "scene/Scheduler.h"
#include "scene/Stepper.h"
#include "skeleton/SkeletonFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

using namespace orb;
using namespace orb::skeleton;

namespace {

using orbtest::CaptureRenderer;

// Drives the skeleton factory and display node through real engine singletons and compares the
// outcome with numbers worked out from the fixtures. A typical test loads a skeleton and an atlas,
// builds a display, puts it in the running scene, starts an animation, steps frames, and then
// reads bone positions, event counts or captured vertices. Time moves only through the stepping
// helpers, so expected values depend on the exact sequence of steps. Search paths and the Director
// are process-wide, so the fixture sets them up before each test and restores them afterwards.
class Display : public ::testing::Test {
protected:
    void SetUp() override {
        Director::getInstance()->reset();
        // Saved before the fixture directory is added, so that TearDown puts back a list without
        // it.
        paths_ = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(orbtest::fixtureDir());
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
        // The first frame of the new scene runs while it is still empty, so no test's display sees
        // that frame's time.
        stepFrames(1);
    }
    void TearDown() override {
        Director::getInstance()->reset();
        FileUtils::getInstance()->setSearchPaths(paths_);
    }
    // Loads one skeleton plus the shared atlas into the given factory, then builds its "Armature".
    // The checks are EXPECT because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one. A failed load therefore still reaches the build call.
    RefPtr<ArmatureDisplay> build(SkeletonFactory& f, const char* ske = "Test45_ske.json") {
        EXPECT_TRUE(f.loadDragonBonesData(ske, ""));
        EXPECT_TRUE(f.loadTextureAtlasData("Test_tex.json", "", 0));
        return f.buildArmatureDisplay("Armature", "", "");
    }
    RefPtr<Scene> scene;
    std::vector<std::string> paths_;
};

TEST_F(Display, FactoryBuildsSlotsWithSprites) {
    SkeletonFactory f;
    DragonBonesData* data = f.loadDragonBonesData("Test45_ske.json", "");
    ASSERT_TRUE(data);
    // Lookup goes by data name, "Test45", not by the file name that was loaded, and gives the very
    // object the load returned.
    EXPECT_EQ(f.getDragonBonesData("Test45"), data);
    TextureAtlasData* atlas = f.loadTextureAtlasData("Test_tex.json", "", 0);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(f.getTextureAtlasData("Test"), atlas);
    auto d = f.buildArmatureDisplay("Armature", "", "");
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->getArmature());
    EXPECT_EQ(d->getAnimation(), d->getArmature()->getAnimation());
    // Body, arm and fx: a slot that currently shows nothing still counts.
    EXPECT_EQ(d->getArmature()->getSlots().size(), 3u);

    Sprite* body = d->getArmature()->getSlot("body")->getDisplay();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->getContentSize(), Size(20, 30));
    EXPECT_EQ(body->getTexture(), f.getTextureAtlasTexture("Test"));
    // Trimmed: the whole image's size; rotated: the size as shown.
    EXPECT_EQ(d->getArmature()->getSlot("arm")->getDisplay()->getContentSize(), Size(20, 10));
    Slot* fx = d->getArmature()->getSlot("fx");
    EXPECT_EQ(fx->getDisplay(), nullptr); // index −1
    // The sprite exists even while the slot's index hides it, so a later setDisplayIndex(0) has
    // something to show.
    ASSERT_EQ(fx->getDisplayList().size(), 1u);
    EXPECT_EQ(fx->getDisplayList()[0]->getContentSize(), Size(20, 10));
    // The sprite itself carries the additive blend. The quad drawn from it uses another one, as
    // DisplaySwitchAndRotatedRegion checks.
    EXPECT_EQ(fx->getDisplayList()[0]->getBlendFunc(), (BlendFunc{blend::kOne, blend::kOne}));

    // The game's texture-quality pass works on every slot sprite.
    for (Slot* s : d->getArmature()->getSlots())
        for (Sprite* sp : s->getDisplayList()) {
            // A display list may have null entries, so they are skipped before the texture is
            // touched.
            if (!sp) continue;
            // Mip levels come first because the minifying filter set next samples them. Sprites
            // cut from the same atlas share its texture, so this pair of calls runs repeatedly on
            // one texture and has to tolerate that.
            sp->getTexture()->generateMipmap();
            sp->getTexture()->setTexParameters({texparam::kLinearMipmapLinear, texparam::kLinear,
                                                texparam::kClampToEdge, texparam::kClampToEdge});
        }
    EXPECT_TRUE(body->getTexture()->hasMipmaps());
}

TEST_F(Display, SameAtlasTwiceAddsNothing) {
    SkeletonFactory a;
    ASSERT_TRUE(a.loadTextureAtlasData("Test_tex.json"));
    // Both counters belong to a process-wide cache that may already hold other images, so they are
    // read after the first load and compared as baselines, not with fixed numbers.
    const size_t textures = TextureCache::getInstance()->getTextureCount();
    const uint64_t decodes = TextureCache::getInstance()->getDecodeCount();
    EXPECT_EQ(a.loadTextureAtlasData("Test_tex.json"), a.getTextureAtlasData("Test"));
    SkeletonFactory b; // a temporary preloading factory, then the real one
    ASSERT_TRUE(b.loadTextureAtlasData("Test_tex.json", "", 0));
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), textures);
    // The texture count alone would miss an image that was decoded again and replaced under the
    // same key; the decode count catches it.
    EXPECT_EQ(TextureCache::getInstance()->getDecodeCount(), decodes);
    EXPECT_EQ(a.getTextureAtlasTexture("Test"), b.getTextureAtlasTexture("Test"));
}

TEST_F(Display, EveryFactorySharesParsedFiles) {
    // A new game builds every character with new factories: an unchanged file is not parsed
    // again, a file rewritten in place is, and so is everything once the store is dropped.
    SkeletonFactory a, b;
    DragonBonesData* ske = a.loadDragonBonesData("Test45_ske.json");
    TextureAtlasData* atlas = a.loadTextureAtlasData("Test_tex.json");
    ASSERT_TRUE(ske && atlas);
    EXPECT_EQ(b.loadDragonBonesData("Test45_ske.json"), ske);
    EXPECT_EQ(b.loadTextureAtlasData("Test_tex.json"), atlas);

    const std::string file = orbtest::freshTestDir("skeleton").string() + "/Named_ske.json";
    // Rewrites the same path and loads it through a new factory. The temporary stream closes at
    // the end of its statement, so the text is on disk before the load. The name is returned as
    // its own string because the factory goes away with the call.
    const auto named = [&](const char* name) {
        std::ofstream(file) << R"({"name":")" << name
                            << R"(","version":"4.5","armature":[{"name":"Armature"}]})";
        SkeletonFactory f;
        const DragonBonesData* d = f.loadDragonBonesData(file);
        return d ? d->name : std::string("(none)");
    };
    EXPECT_EQ(named("First"), "First");
    // "Second" is one letter longer than "First", so the rewritten file differs in length as well
    // as in content.
    EXPECT_EQ(named("Second"), "Second");

    SkeletonFactory::forgetParsedFiles();
    SkeletonFactory c;
    // Comparing addresses proves a new parse only because factory a still holds the old objects.
    // Had they been freed, a new object could land at the same address.
    EXPECT_NE(c.loadDragonBonesData("Test45_ske.json"), ske);
    EXPECT_NE(c.loadTextureAtlasData("Test_tex.json"), atlas);
    EXPECT_EQ(a.getDragonBonesData(ske->name), ske); // earlier factories keep what they loaded
}

TEST_F(Display, MissingOrBadFilesGiveNull) {
    const std::string tmp = orbtest::freshTestDir("skeleton").string();
    // The text stops in the middle of an object, so the file is found and read but cannot be
    // parsed.
    FileUtils::getInstance()->writeStringToFile(R"({"version":"4.5","armature":[{"name":)",
                                                tmp + "/Cut_ske.json");
    // Well-formed atlas text whose image is not written beside it, so the failure comes from the
    // image and not from parsing.
    FileUtils::getInstance()->writeStringToFile(R"({"imagePath":"none.png","SubTexture":[]})",
                                                tmp + "/NoImage_tex.json");
    struct Row {
        const char* what;
        // Returns true when the call produced an object, so every row is expected to give false.
        std::function<bool(SkeletonFactory&)> call;
    };
    const Row rows[] = {
        {"missing skeleton",
         [](SkeletonFactory& f) { return f.loadDragonBonesData("nope_ske.json") != nullptr; }},
        {"truncated skeleton",
         [&](SkeletonFactory& f) {
             return f.loadDragonBonesData(tmp + "/Cut_ske.json") != nullptr;
         }},
        {"missing atlas",
         [](SkeletonFactory& f) { return f.loadTextureAtlasData("nope_tex.json") != nullptr; }},
        {"atlas without its image",
         [&](SkeletonFactory& f) {
             return f.loadTextureAtlasData(tmp + "/NoImage_tex.json") != nullptr;
         }},
        {"unknown armature",
         [](SkeletonFactory& f) { return bool(f.buildArmatureDisplay("Armature")); }},
    };
    for (const Row& r : rows) {
        // A new factory per row keeps the rows independent. The last row depends on it: nothing
        // has been loaded, so no "Armature" can be found.
        SkeletonFactory f;
        orbtest::LogCapture log;
        EXPECT_FALSE(r.call(f)) << r.what;
        // The two limits together ask for a failure that is reported, but not by a run of repeated
        // lines.
        EXPECT_GE(log.count("SKELETON"), 1u) << r.what;
        EXPECT_LE(log.lines.size(), 2u) << r.what; // the texture cache may add its own line
    }
}

TEST_F(Display, DisplaysOutliveTheirFactory) {
    RefPtr<ArmatureDisplay> d;
    {
        SkeletonFactory f;
        // The factory is destroyed at the end of this block, before the display has advanced a
        // single frame. Everything the animation and sprites need must therefore be kept alive by
        // the display.
        d = build(f);
    }
    ASSERT_TRUE(d);
    scene->addChild(d);
    d->getAnimation()->fadeIn("move");
    stepSeconds(0.5);
    EXPECT_NEAR(d->getArmature()->getBone("body")->getWorldPosition().y, 10, 0.1f);
}

TEST_F(Display, AdvancesOnTheSchedulerWithTimeScaleAndPause) {
    SkeletonFactory f;
    auto d = build(f);
    scene->addChild(d);
    Bone* body = d->getArmature()->getBone("body");
    d->getAnimation()->fadeIn("move", -1, -1, 0, "", FadeOutMode::SameLayerAndGroup, false, true,
                              true, true);
    stepSeconds(0.25);
    // The body is at y 30, 10, 20 and 50 after 0.25, 0.5, 0.75 and 1.0 s of game time. The checks
    // below walk through these samples, so changing one step shifts all later ones.
    EXPECT_NEAR(body->getWorldPosition().y, 30, 0.1f);
    Director::getInstance()->getScheduler()->setTimeScale(0.5f);
    stepSeconds(0.5); // a quarter second of game time
    EXPECT_NEAR(body->getWorldPosition().y, 10, 0.1f);
    Director::getInstance()->getScheduler()->setTimeScale(1);
    d->pause();
    stepSeconds(0.3);
    // Still the value for 0.5 s: the 0.3 s that passed during the pause did not reach the
    // animation.
    EXPECT_NEAR(body->getWorldPosition().y, 10, 0.1f);
    d->resume();
    stepSeconds(0.25);
    // 0.5 + 0.25 = 0.75 s. The paused time is not caught up on resume, or the body would already
    // be past the 1.0 s sample. A straight line from 10 to 50 would give 30 here, so the 20 also
    // shows easing.
    EXPECT_NEAR(body->getWorldPosition().y, 20, 0.1f);
    // Removed and added again: still animates.
    d->removeFromParent();
    // The local RefPtr keeps the display alive while it has no parent.
    scene->addChild(d);
    stepSeconds(0.25);
    // 0.75 + 0.25 = 1.0 s gives 50. An animation restarted by the re-adding would be at its 0.25 s
    // sample, 30.
    EXPECT_NEAR(body->getWorldPosition().y, 50, 0.1f);
}

TEST_F(Display, EventsGoThroughTheDispatcher) {
    SkeletonFactory f;
    auto a = build(f), b = f.buildArmatureDisplay("Armature");
    scene->addChild(a);
    scene->addChild(b);
    std::map<std::string, int> heard;
    // Dispatch is switched on before any listener is added, the order that
    // DispatchMustBeEnabledFirst checks.
    a->setEventDispatchEnabled(true);
    b->setEventDispatchEnabled(true);
    for (const char* type : {"start", "loopComplete", "complete", "frameEvent"})
        a->addEventListener(type, [&, a = a.get()](EventObject* e) {
            // Both displays play the same animation, so this check fails if an event from b
            // reaches a listener added through a. The captured a is a raw pointer, so the listener
            // adds no reference to its own display.
            EXPECT_EQ(e->owner, a);
            EXPECT_EQ(e->armature, a->getArmature());
            // Inside a lambda this leaves only the lambda: the event goes uncounted and the test
            // carries on.
            ASSERT_TRUE(e->animationState);
            heard[std::string(e->type) + ":" + std::string(e->name)]++;
        });
    // A plain dispatcher listener hears both displays.
    int all = 0;
    // Registered under the bare event type and tied to no display, which is why the dispatcher
    // delivers events from both.
    Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "loopComplete", [&](EventCustom*) { ++all; });
    a->getAnimation()->fadeIn("move");
    b->getAnimation()->fadeIn("move");
    // Slightly more than two loops, so that frame rounding cannot push the second loop end out of
    // the window.
    stepSeconds(2.1);
    EXPECT_EQ(heard["start:move"], 1);
    EXPECT_EQ(heard["loopComplete:move"], 2);
    EXPECT_EQ(heard["frameEvent:hit"], 2); // at 0.2 s and 1.2 s
    // "move" keeps looping, so it reports loop ends but never completes.
    EXPECT_EQ(heard["complete:move"], 0);
    // Two displays times two loops each.
    EXPECT_EQ(all, 4);
    a->getAnimation()->fadeIn("once");
    stepSeconds(1.1);
    EXPECT_EQ(heard["complete:once"], 1);
}

// The game's own pattern, end to end on the scheduler: an owned factory destroyed after the
// build, the texture pass, dispatch enabled before the listeners, the standard fadeIn, play
// times forced to 1 and timeScale = duration / seconds. "complete" arrives on the frame the
// wanted seconds end, under any global time scale, forwards or backwards.
TEST_F(Display, GamePatternCompletesOnTheWantedFrame) {
    struct Case {
        const char* anim;
        // seconds is the wanted playing time in game time, sign is -1 for backwards play, and
        // globalScale goes to the scheduler.
        float seconds, sign, globalScale;
    };
    const Case cases[] = {{"once", 0.36f, 1, 1},
                          {"move", 2.0f, 1, 1},
                          {"move", 1.5f, -1, 1},
                          {"once", 0.7f, 1, 0.5f},
                          {"move", 1.0f, 1, 0.65f}};
    for (const Case& c : cases) {
        // Held by pointer so that it can be destroyed halfway through the case, before the display
        // enters the scene.
        auto factory = std::make_unique<SkeletonFactory>();
        ASSERT_TRUE(factory->loadDragonBonesData("Test45_ske.json", ""));
        ASSERT_TRUE(factory->loadTextureAtlasData("Test_tex.json", "", 0));
        auto d = factory->buildArmatureDisplay("Armature", "", "");
        ASSERT_TRUE(d);
        factory.reset();
        for (Slot* slot : d->getArmature()->getSlots())
            if (Sprite* sp = slot->getDisplay()) {
                sp->getTexture()->generateMipmap();
                sp->getTexture()->setTexParameters({texparam::kLinearMipmapLinear,
                                                    texparam::kLinear, texparam::kClampToEdge,
                                                    texparam::kClampToEdge});
            }
        EXPECT_EQ(d->getArmature()->getSlot("body")->getDisplay()->getContentSize(), Size(20, 30));
        scene->addChild(d);
        d->setEventDispatchEnabled(true);
        // frame is also the counter of the stepping loop below, so the listener records the number
        // of the frame during which the event arrived.
        int completes = 0, loops = 0, frameOfComplete = -1, frame = 0;
        d->addEventListener("complete", [&](EventObject*) {
            ++completes;
            frameOfComplete = frame;
        });
        d->addEventListener("loopComplete", [&](EventObject*) { ++loops; });
        AnimationState* s = d->getAnimation()->fadeIn(
            c.anim, -1, -1, 0, "", FadeOutMode::SameLayerAndGroup, false, true, true, true);
        ASSERT_TRUE(s);
        // Forces a single play, so that the looping "move" ends too. This and the time scale are
        // set before any frame is stepped, so no time runs at the old settings.
        s->setPlayTimes(1);
        // An animation of 1 s wanted over 2 s runs at 0.5; wanted backwards over 1.5 s it runs at
        // about -0.67.
        s->setTimeScale(c.sign * s->getTotalTime() / c.seconds);
        Director::getInstance()->getScheduler()->setTimeScale(c.globalScale);
        // The first frame by whose end the wanted (game-time) seconds have passed.
        const int want = static_cast<int>(std::ceil(c.seconds / c.globalScale * 60 - 1e-3));
        // The five extra frames would reveal a late or a second "complete".
        for (frame = 1; frame <= want + 5; ++frame)
            stepFrames(1);
        Director::getInstance()->getScheduler()->setTimeScale(1);
        EXPECT_EQ(frameOfComplete, want) << c.anim << " " << c.seconds << " s";
        EXPECT_EQ(completes, 1) << c.anim;
        // A single play reports its loop end as well as its completion.
        EXPECT_EQ(loops, 1) << c.anim;
        d->removeFromParent();
    }
}

TEST_F(Display, DispatchMustBeEnabledFirst) {
    SkeletonFactory f;
    auto d = build(f);
    scene->addChild(d);
    int heard = 0;
    {
        // Captured in its own block, so only the lines logged by the registration are counted.
        orbtest::LogCapture log;
        d->addEventListener("loopComplete", [&](EventObject*) { ++heard; });
        EXPECT_EQ(log.count("before event dispatch was enabled"), 1u);
    }
    d->getAnimation()->fadeIn("once", -1, 0);
    stepSeconds(0.6);
    EXPECT_EQ(heard, 0);
    // The listener added earlier becomes live here without being registered again.
    d->setEventDispatchEnabled(true);
    stepSeconds(0.5);
    EXPECT_EQ(heard, 1);
}

TEST_F(Display, AListenerMayRemoveTheDisplay) {
    SkeletonFactory f;
    ArmatureDisplay* raw = nullptr;
    {
        auto d = build(f);
        // The strong pointer ends with this block and leaves the scene holding the display. The
        // removal inside the listener can then drop the last reference while the event is still
        // being delivered, so raw is not used after stepping.
        raw = d.get();
        scene->addChild(d);
    }
    raw->setEventDispatchEnabled(true);
    int heard = 0;
    raw->addEventListener("loopComplete", [&](EventObject* e) {
        ++heard;
        static_cast<ArmatureDisplay*>(e->owner)->removeFromParent();
    });
    // Play times 0 keeps the animation looping, so only the removal stops the events.
    raw->getAnimation()->fadeIn("once", -1, 0);
    stepSeconds(1.2);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(Display, DrawsSlotQuadsInEngineSpace) {
    SkeletonFactory f;
    auto d = build(f);
    d->setPosition(100, 200);
    scene->addChild(d);
    CaptureRenderer r;
    // Steps, draws and joins the batches into one vertex list, so that indices follow slot order
    // wherever batches break. The counts rely on the renderer holding just the latest frame.
    auto frame = [&] {
        stepFrames(1);
        drawFrame(r);
        std::vector<Vertex> v;
        for (auto& b : r.batches)
            v.insert(v.end(), b.vertices.begin(), b.vertices.end());
        return v;
    };
    std::vector<Vertex> v = frame();
    // Two slots drawn (fx shows nothing), one batch: the same texture and blend.
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(r.batches.size(), 1u);
    // body: 20×30 centred on its bone at (0, 50), plus the node position.
    EXPECT_FLOAT_EQ(v[0].pos.x, 90); // tl
    // The centre is (0, 50) + (100, 200) = (100, 250). Half of 20×30 then gives x 90 to 110 and y
    // 235 to 265, with y pointing up.
    EXPECT_FLOAT_EQ(v[0].pos.y, 265);
    EXPECT_FLOAT_EQ(v[3].pos.x, 110); // br
    EXPECT_FLOAT_EQ(v[3].pos.y, 235);
    EXPECT_FLOAT_EQ(v[0].uv.x, 0);
    // v runs down the image: the body region starts at the top and is 30 of 64 pixels high.
    EXPECT_FLOAT_EQ(v[3].uv.y, 30.0f / 64);
    EXPECT_EQ(v[0].color, (Color4B{255, 255, 255, 255}));
    // arm: trimmed 16×8 of a 20×10 image, pivot (0, 0.5), at (30, 50): packed pixels at
    // x 32..48, y 46..54; half alpha from the slot colour, premultiplied.
    EXPECT_FLOAT_EQ(v[4].pos.x, 132);
    // The untrimmed image would span x 130 to 150 and y 245 to 255. Trimming takes 2 pixels off
    // each side and 1 off top and bottom, leaving 132 to 148 and 246 to 254.
    EXPECT_FLOAT_EQ(v[4].pos.y, 254);
    EXPECT_FLOAT_EQ(v[7].pos.x, 148);
    EXPECT_FLOAT_EQ(v[7].pos.y, 246);
    EXPECT_EQ(v[4].color.a, 128);
    // Premultiplied white has colour equal to alpha, and half of 255 rounds to 128.
    EXPECT_EQ(v[4].color.r, 128);

    // A tint on the slot sprite and the node's opacity multiply in.
    d->getArmature()->getSlot("body")->getDisplay()->setColor(Color3B::YELLOW);
    d->setOpacity(51);
    v = frame();
    ASSERT_EQ(v.size(), 8u);
    // Opacity 51 is a fifth of 255, and premultiplied yellow at a fifth is (51, 51, 0).
    EXPECT_EQ(v[0].color, (Color4B{51, 51, 0, 51}));
    // Hidden sprites and a hidden node draw nothing.
    d->getArmature()->getSlot("arm")->getDisplay()->setVisible(false);
    EXPECT_EQ(frame().size(), 4u);
    d->setVisible(false);
    EXPECT_EQ(frame().size(), 0u);
}

TEST_F(Display, DisplaySwitchAndRotatedRegion) {
    SkeletonFactory f;
    auto d = build(f);
    scene->addChild(d);
    d->getArmature()->getSlot("fx")->setDisplayIndex(0);
    // Index 1 is body_alt, which starts 22 pixels into the atlas.
    d->getArmature()->getSlot("body")->setDisplayIndex(1);
    CaptureRenderer r;
    stepFrames(1);
    drawFrame(r);
    // fx is additive ("add"), drawn as a NORMAL quad with zero alpha: the same light on
    // premultiplied texels, and no batch break.
    ASSERT_EQ(r.batches.size(), 1u);
    EXPECT_EQ(r.batches[0].blend, BlendFunc::NORMAL);
    const auto& v = r.batches[0].vertices;
    ASSERT_EQ(v.size(), 12u);
    EXPECT_FLOAT_EQ(v[0].uv.x, 22.0f / 64); // body_alt
    // Quads come in slot order with four vertices each: body at 0, arm at 4, fx at 8.
    const Vertex* fx = &v[8];
    // Shown 20 wide, 10 high, centred on the root; the stored block is 10 wide, 20 high.
    EXPECT_FLOAT_EQ(fx[0].pos.x, -10);
    EXPECT_FLOAT_EQ(fx[0].pos.y, 5);
    // The stored block covers x 44 to 54 and y 0 to 20. Turning it upright makes the shown
    // top-left read (54, 0) and the shown bottom-right read (44, 20).
    EXPECT_FLOAT_EQ(fx[0].uv.x, 54.0f / 64); // shown top-left = stored top-right
    EXPECT_FLOAT_EQ(fx[0].uv.y, 0);
    EXPECT_FLOAT_EQ(fx[3].uv.x, 44.0f / 64);
    EXPECT_FLOAT_EQ(fx[3].uv.y, 20.0f / 64);
    // With a source alpha of 0 the normal blend keeps the whole background and adds the texel's
    // colour, which is what One/One would do.
    EXPECT_EQ(fx[0].color, (Color4B{255, 255, 255, 0}));
}

// Blend modes of slots between others: which ones may share the neighbours' batch.
TEST_F(Display, BlendModesAndBatches) {
    struct Case {
        const char* mode;
        size_t batches;
    };
    // The three slots share one texture, so a mode that cannot join its neighbours splits them
    // into before, itself and after: 3 batches.
    const Case cases[] = {{"normal", 1}, {"add", 1}, {"multiply", 3}, {"screen", 3}};
    for (const Case& c : cases) {
        const std::string dir = orbtest::freshTestDir("skeleton").string() + "/";
        for (const char* f : {"Test_tex.json", "Test_tex.png"})
            std::filesystem::copy_file(orbtest::fixtureDir() + f, dir + f,
                                       std::filesystem::copy_options::overwrite_existing);
        // Three slots on the root all show the same region, so the blend mode of the middle one is
        // the only thing that can break a batch.
        std::string ske = R"({"name":"B","version":"4.5","armature":[{"name":"Armature",)"
                          R"("bone":[{"name":"root"}],"slot":[{"name":"a","parent":"root"},)"
                          R"({"name":"b","parent":"root","blendMode":")" +
                          std::string(c.mode) +
                          R"("},{"name":"c","parent":"root"}],"skin":[{"slot":[)"
                          R"({"name":"a","display":[{"name":"parts/body"}]},)"
                          R"({"name":"b","display":[{"name":"parts/body"}]},)"
                          R"({"name":"c","display":[{"name":"parts/body"}]}]}]}]})";
        // Each case rewrites the same path, so the result depends on the parsed-file store
        // noticing the change; a stale parse would keep the previous case's blend mode.
        std::ofstream(dir + "B_ske.json") << ske;
        SkeletonFactory f;
        ASSERT_TRUE(f.loadDragonBonesData(dir + "B_ske.json"));
        ASSERT_TRUE(f.loadTextureAtlasData(dir + "Test_tex.json"));
        auto d = f.buildArmatureDisplay("Armature");
        ASSERT_TRUE(d);
        scene->addChild(d);
        CaptureRenderer r;
        stepFrames(1);
        drawFrame(r);
        EXPECT_EQ(r.batches.size(), c.batches) << c.mode;
        // Confirms that every slot is still drawn, since a missing quad could also lower the batch
        // count.
        size_t quads = 0;
        for (auto& b : r.batches)
            quads += b.vertices.size() / 4;
        EXPECT_EQ(quads, 3u) << c.mode;
        d->removeFromParent();
    }
}

// Atlas scale: pixels ÷ scale are armature units; the factory's 0 takes the atlas's own key.
TEST_F(Display, AtlasScale) {
    struct Case {
        const char* scaleKey; // added to the atlas file ("" = none)
        float factoryScale;
        Size bodySize;
    };
    // Body is 20×30 pixels: a scale of 0.5 gives 40×60 and a scale of 2 gives 10×15. A non-zero
    // factory scale replaces the file's key, as the third row shows, and a key of 0 counts as 1.
    const Case cases[] = {{"", 0, {20, 30}},
                          {R"("scale":0.5,)", 0, {40, 60}},
                          {R"("scale":0.5,)", 1, {20, 30}},
                          {"", 2, {10, 15}},
                          {R"("scale":0,)", 0, {20, 30}}};
    const std::string dir = orbtest::freshTestDir("skeleton").string() + "/";
    std::filesystem::copy_file(orbtest::fixtureDir() + "Test_tex.png", dir + "Test_tex.png",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string atlas = orbtest::readFixture("Test_tex.json");
    int n = 0;
    for (const Case& c : cases) {
        // A fresh file name per case: one factory dedupes by file, the cache by image.
        const std::string file = dir + "Scaled" + std::to_string(n++) + "_tex.json";
        std::string text = atlas;
        // Goes directly after the opening brace. Each non-empty key ends in a comma, so the text
        // stays valid JSON.
        text.insert(text.find('{') + 1, c.scaleKey);
        std::ofstream(file) << text;
        SkeletonFactory f;
        ASSERT_TRUE(f.loadDragonBonesData("Test45_ske.json"));
        ASSERT_TRUE(f.loadTextureAtlasData(file, "", c.factoryScale));
        auto d = f.buildArmatureDisplay("Armature");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->getArmature()->getSlot("body")->getDisplay()->getContentSize(), c.bodySize)
            << c.scaleKey << " " << c.factoryScale;
        // The body quad spans its content size, centred on the bone.
        const Rect box = d->getSlotBounds();
        // The bounds cover the other shown slots too, so the body's width is only a lower limit.
        EXPECT_GE(box.size.width, c.bodySize.width) << c.scaleKey << " " << c.factoryScale;
    }
}

// Texture coordinates divide by the atlas file's declared size; the image's pixel size only
// stands in when the file declares none.
TEST_F(Display, UvsUseTheAtlasDeclaredSize) {
    struct Case {
        const char* from; // replaced in the fixture atlas
        const char* to;
        float bodyAltU, bodyV; // body_alt's left u, body's bottom v
    };
    // Doubling the declared width halves u, and halving the height doubles v, although the image
    // is unchanged. The last row removes the width and gets 22/64 again from the image's own 64
    // pixels.
    const Case cases[] = {{"", "", 22.0f / 64, 30.0f / 64},
                          {R"("width": 64,)", R"("width": 128,)", 22.0f / 128, 30.0f / 64},
                          {R"("height": 64,)", R"("height": 32,)", 22.0f / 64, 30.0f / 32},
                          {R"("width": 64,)", "", 22.0f / 64, 30.0f / 64}};
    const std::string dir = orbtest::freshTestDir("skeleton").string() + "/";
    std::filesystem::copy_file(orbtest::fixtureDir() + "Test_tex.png", dir + "Test_tex.png",
                               std::filesystem::copy_options::overwrite_existing);
    int n = 0;
    for (const Case& c : cases) {
        std::string text = orbtest::readFixture("Test_tex.json");
        if (*c.from) {
            const size_t at = text.find(c.from);
            // Without this, a fixture whose text no longer matches would run the case on an
            // unmodified atlas.
            ASSERT_NE(at, std::string::npos) << c.from;
            text.replace(at, std::string(c.from).size(), c.to);
        }
        const std::string file = dir + "Uv" + std::to_string(n++) + "_tex.json";
        std::ofstream(file) << text;
        SkeletonFactory f;
        ASSERT_TRUE(f.loadDragonBonesData("Test45_ske.json"));
        ASSERT_TRUE(f.loadTextureAtlasData(file));
        auto d = f.buildArmatureDisplay("Armature");
        ASSERT_TRUE(d);
        scene->addChild(d);
        d->getArmature()->getSlot("body")->setDisplayIndex(1);
        CaptureRenderer r;
        stepFrames(1);
        drawFrame(r);
        ASSERT_FALSE(r.batches.empty());
        // Body is the first slot, so its quad opens the first batch: vertex 0 carries the left u
        // and vertex 3 the bottom v.
        const auto& v = r.batches[0].vertices;
        ASSERT_GE(v.size(), 4u);
        EXPECT_FLOAT_EQ(v[0].uv.x, c.bodyAltU) << c.to;
        EXPECT_FLOAT_EQ(v[3].uv.y, c.bodyV) << c.to;
        d->removeFromParent();
    }
}

TEST_F(Display, BothVersionsBuildAlike) {
    SkeletonFactory f45, f55;
    auto a = build(f45, "Test45_ske.json");
    // Created after the 4.5 build, so it holds back only what is logged from the 5.5 build
    // onwards.
    orbtest::LogCapture quiet; // the 5.5 fixture's skip line
    auto b = build(f55, "Test55_ske.json");
    ASSERT_TRUE(a && b);
    scene->addChild(a);
    scene->addChild(b);
    a->getAnimation()->fadeIn("move");
    b->getAnimation()->fadeIn("move");
    // Stops partway through a loop, in the stretch where "move" is eased, so curve handling is
    // compared and not just key poses.
    stepSeconds(0.7);
    for (const char* bone : {"root", "body", "arm"}) {
        const Affine& x = a->getArmature()->getBone(bone)->getWorldMatrix();
        const Affine& y = b->getArmature()->getBone(bone)->getWorldMatrix();
        EXPECT_NEAR(x.a, y.a, 1e-4) << bone;
        EXPECT_NEAR(x.b, y.b, 1e-4) << bone;
        EXPECT_NEAR(x.tx, y.tx, 1e-3) << bone;
        EXPECT_NEAR(x.ty, y.ty, 1e-3) << bone;
    }
    // The bounds come from the slots, so this also compares what is attached to the bones, which
    // the matrices alone do not show.
    EXPECT_EQ(a->getSlotBounds(), b->getSlotBounds());
}

} // namespace

// Skeleton and atlas parsing: both fixture versions read to the same data, the y-up conversion,
// skipped features, and one row per corrupt-file shape.
#include "SkeletonTestUtil.h"
#include "support/LogCapture.h"

#include "skeleton/Armature.h"
#include "skeleton/SkeletonParser.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orb::skeleton;
using orbtest::LogCapture;
using orbtest::readFixture;

namespace {

// The parameter is a fixture file name. Each TEST_P below runs once per version against the same
// expected values, so a difference between the two readers shows up as one failing instance.
class BothVersions : public ::testing::TestWithParam<const char*> {};

TEST_P(BothVersions, ReadsTheFixtureArmature) {
    auto data = parseDragonBonesData(readFixture(GetParam()), GetParam());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->frameRate, 10);
    const ArmatureData* arm = data->findArmature("Armature");
    ASSERT_TRUE(arm);
    // An empty name stands for the default armature, here the same object that the name finds.
    EXPECT_EQ(data->findArmature(""), arm);
    EXPECT_EQ(arm->frameRate, 10);
    EXPECT_EQ(arm->defaultAnimation, "move");

    // Bones come out parents-first although "arm" is listed before its parent.
    ASSERT_EQ(arm->bones.size(), 3u);
    const int root = arm->findBone("root"), body = arm->findBone("body"), a = arm->findBone("arm");
    EXPECT_EQ(arm->bones[root].parent, -1);
    EXPECT_EQ(arm->bones[body].parent, root);
    EXPECT_EQ(arm->bones[a].parent, body);
    // A parent has the lower index, so one forward pass over the list can build world poses from
    // parents that are already done.
    EXPECT_LT(body, a);
    // y down in the file, y up here.
    EXPECT_FLOAT_EQ(arm->bones[body].transform.y, 50);
    // The bone's x is relative to its parent, body.
    EXPECT_FLOAT_EQ(arm->bones[a].transform.x, 20);

    // The find functions return an index into the armature's lists, with −1 for no match, so the
    // result is checked before it is used.
    const int fx = arm->findSlot("fx");
    ASSERT_GE(fx, 0);
    EXPECT_EQ(arm->slots[fx].displayIndex, -1);
    EXPECT_EQ(arm->slots[fx].blendMode, "add");
    EXPECT_FLOAT_EQ(arm->slots[arm->findSlot("arm")].color.aM, 0.5f);

    const SkinData* skin = arm->findSkin("");
    ASSERT_TRUE(skin);
    // A skin's display lists are indexed by slot number, which is why the slot is looked up in the
    // armature first.
    const auto& bodyDisplays = skin->slotDisplays[arm->findSlot("body")];
    ASSERT_EQ(bodyDisplays.size(), 2u);
    EXPECT_EQ(bodyDisplays[1].path, "parts/body_alt");
    const auto& armDisplay = skin->slotDisplays[arm->findSlot("arm")].at(0);
    // The display's offset of 10 adds to the bone's 20, which puts the arm's pivot at x 30, the
    // place where DisplayTest expects it to be drawn.
    EXPECT_FLOAT_EQ(armDisplay.transform.x, 10);
    EXPECT_FLOAT_EQ(armDisplay.pivot.x, 0);
    EXPECT_FLOAT_EQ(armDisplay.pivot.y, 0.5f);

    ASSERT_EQ(arm->animations.size(), 3u);
    const AnimationData* move = arm->findAnimation("move");
    ASSERT_TRUE(move);
    // Durations are stored in seconds: at the frame rate of 10, 1.0 is ten frames, and the event
    // at 0.2 sits on frame 2.
    EXPECT_FLOAT_EQ(move->duration, 1.0f);
    // 0 means endless; "once" below has 2 and "curve" 1.
    EXPECT_EQ(move->playTimes, 0);
    ASSERT_EQ(move->actions.size(), 1u);
    EXPECT_EQ(move->actions[0].name, "hit");
    EXPECT_FLOAT_EQ(move->actions[0].time, 0.2f);
    const AnimationData* once = arm->findAnimation("once");
    EXPECT_FLOAT_EQ(once->duration, 0.5f);
    EXPECT_EQ(once->playTimes, 2);
    EXPECT_EQ(arm->findAnimation("curve")->playTimes, 1);
}

TEST_P(BothVersions, RotationDirectionsAndTurns) {
    auto data = parseDragonBonesData(readFixture(GetParam()), GetParam());
    ASSERT_TRUE(data);
    const ArmatureData& arm = data->armatures[0];
    const BoneTimeline* t = nullptr;
    // Timelines name their bone by index, so the arm's is found by comparing indices. `t` points
    // into `data`, which has to outlive it.
    for (const auto& bt : arm.findAnimation("curve")->bones)
        if (bt.bone == arm.findBone("arm")) t = &bt;
    ASSERT_TRUE(t);
    ASSERT_EQ(t->rotate.size(), 2u);
    // One forced clockwise key with one extra turn; clockwise is negative in y-up angles.
    EXPECT_EQ(t->rotate[0].direction, -1);
    EXPECT_EQ(t->rotate[0].extraTurns, 1);
    // Angles are in radians: a quarter turn clockwise is −π/2.
    EXPECT_NEAR(t->rotate[1].a, -orb::kPi / 2, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Skeleton, BothVersions,
                         ::testing::Values("Test45_ske.json", "Test55_ske.json"));

TEST(SkeletonParser, SkipsUnsupportedFeaturesWithOneLine) {
    LogCapture log;
    auto data = parseDragonBonesData(readFixture("Test55_ske.json"), "Test55_ske.json");
    ASSERT_TRUE(data);
    // Mesh, IK and ffd are gathered into one line per file. The three counts below each find their
    // word in that same line.
    ASSERT_EQ(log.count("SKELETON"), 1u);
    EXPECT_EQ(log.count("meshes"), 1u);
    EXPECT_EQ(log.count("IK"), 1u);
    EXPECT_EQ(log.count("ffd"), 1u);
    const ArmatureData& arm = data->armatures[0];
    // The mesh keeps its place in the display list, typed so nothing draws it.
    EXPECT_EQ(arm.skins[0].slotDisplays[arm.findSlot("skin_mesh")][0].type,
              DisplayData::Type::Mesh);

    // The 4.5 fixture has nothing to skip, so parsing it must log nothing. A second capture keeps
    // this count apart from the line above.
    LogCapture quiet;
    ASSERT_TRUE(parseDragonBonesData(readFixture("Test45_ske.json"), "Test45_ske.json"));
    EXPECT_EQ(quiet.lines.size(), 0u);
}

// Slot blend modes: the drawn ones read quietly, others are named once in the skip line.
TEST(SkeletonParser, BlendModes) {
    struct Case {
        // Pasted into the JSON as it stands, so strings bring their own quotes while null and 3 do
        // not.
        const char* value; // JSON value of "blendMode"
        const char* stored;
        size_t lines;
    };
    // "normal", null and a number are all stored as an empty string, the default mode. "darken" is
    // kept under its name even though it is reported.
    const Case cases[] = {{R"("normal")", "", 0},
                          {R"("add")", "add", 0},
                          {R"("multiply")", "multiply", 0},
                          {R"("screen")", "screen", 0},
                          {R"("darken")", "darken", 1},
                          {R"(null)", "", 0},
                          {R"(3)", "", 0}};
    for (const Case& c : cases) {
        LogCapture log;
        // Both slots carry the same mode, so one that was reported per slot would show as a second
        // line or a repeated name.
        const std::string text =
            std::string(R"({"version":"4.5","armature":[{"name":"A","bone":[{"name":"b"}],)"
                        R"("slot":[{"name":"s","parent":"b","blendMode":)") +
            c.value + R"(},{"name":"t","parent":"b","blendMode":)" + c.value + "}]}]}";
        auto data = parseDragonBonesData(text, "inline");
        ASSERT_TRUE(data) << c.value;
        EXPECT_EQ(data->armatures[0].slots[0].blendMode, c.stored) << c.value;
        EXPECT_EQ(log.lines.size(), c.lines) << c.value;
        // Checked just for reported modes: for the others `stored` may be empty or is not expected
        // in the log.
        if (c.lines) {
            EXPECT_EQ(log.count(c.stored), 1u) << c.value;
        }
    }
}

// Colour offsets: alpha is drawn; rgb offsets are read but named once in the skip line.
TEST(SkeletonParser, ColourOffsetsNotDrawnAreTold) {
    // The head leaves its brackets open and each case's body closes them, so the two parse only
    // when joined.
    const std::string head = R"({"version":"5.5","armature":[{"name":"A","bone":[{"name":"b"}],)";
    struct Case {
        std::string body;
        size_t lines;
    };
    // Alpha offsets and multipliers are silent. The third case has offsets in two keyframes, green
    // and blue, and still expects one line for the whole file.
    const Case cases[] = {
        {R"("slot":[{"name":"s","parent":"b","color":{"aO":-20,"rM":50}}]}]})", 0},
        {R"("slot":[{"name":"s","parent":"b","color":{"rO":10}}]}]})", 1},
        {R"("slot":[{"name":"s","parent":"b"}],"animation":[{"name":"a","slot":[{"name":"s",)"
         R"("colorFrame":[{"color":{"gO":-5}},{"color":{"bO":5}}]}]}]}]})",
         1},
        {R"("slot":[{"name":"s","parent":"b"}],"animation":[{"name":"a","slot":[{"name":"s",)"
         R"("frame":[{"color":{"aM":0}}]}]}]}]})",
         0}};
    for (const Case& c : cases) {
        LogCapture log;
        auto data = parseDragonBonesData(head + c.body, "inline");
        ASSERT_TRUE(data) << c.body;
        EXPECT_EQ(log.lines.size(), c.lines) << c.body;
        // The same number as the total, so the one line that is allowed has to be the one about
        // colour offsets.
        EXPECT_EQ(log.count("colour offsets"), c.lines) << c.body;
    }
}

TEST(SkeletonParser, ReadsTheAtlas) {
    auto atlas = parseTextureAtlasData(readFixture("Test_tex.json"), "Test_tex.json");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->imagePath, "Test_tex.png");
    EXPECT_EQ(atlas->width, 64);
    EXPECT_EQ(atlas->scale, 1);
    ASSERT_EQ(atlas->regions.size(), 4u);
    const TextureRegion* arm = atlas->findRegion("parts/arm");
    ASSERT_TRUE(arm);
    EXPECT_TRUE(arm->trimmed());
    // Packed as 16×8 pixels, but the original size is that of the whole image, 20×10; layout uses
    // the latter.
    EXPECT_EQ(arm->originalSize(), orb::Size(20, 10));
    // A frameX of −2 means that the packed pixels start 2 to the right of the image's left edge,
    // so an arm with its pivot at x 30 is drawn from x 32.
    EXPECT_EQ(arm->frameX, -2);
    const TextureRegion* fx = atlas->findRegion("parts/fx");
    EXPECT_TRUE(fx->rotated);
    EXPECT_FALSE(fx->trimmed());
    EXPECT_EQ(fx->originalSize(), orb::Size(20, 10)); // stored 10 wide, 20 high
    EXPECT_EQ(atlas->findRegion("nope"), nullptr);
}

// One broken file with the text its error must contain. The skeleton and atlas suites share the
// type.
struct BadFile {
    const char* what;
    const char* text;
    const char* message; // part of the error
};

class BadSkeleton : public ::testing::TestWithParam<BadFile> {};

// A broken skeleton gives null, fills the error string and logs exactly one line, which carries
// the caller's file name so that the bad file can be found.
TEST_P(BadSkeleton, GivesNullAndOneLine) {
    LogCapture log;
    std::string error;
    auto data = parseDragonBonesData(GetParam().text, "bad.json", &error);
    EXPECT_FALSE(data);
    // A substring is compared, so the rest of the wording can change without touching the table;
    // the message is printed when the search fails.
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].text().find("SKELETON"), std::string::npos);
    EXPECT_NE(log.lines[0].text().find("bad.json"), std::string::npos);
}

// The rows go from the outside in: invalid JSON, wrong top level, version, armature list, then
// names and references. A version given as a number counts as missing. In the cycle row both
// parents exist, so looking up the names is not enough to catch it.
const BadFile kBadSkeletons[] = {
    {"empty", "", "not valid JSON"},
    {"garbage", "\x01\x02 not json", "not valid JSON"},
    {"truncated", R"({"version":"4.5","armature":[{"name":"A","bone":[{"name":)", "not valid JSON"},
    {"array top level", "[1,2]", "not an object"},
    {"no version", R"({"armature":[]})", "no \"version\""},
    {"old version", R"({"version":"3.0","armature":[]})", "unsupported version \"3.0\""},
    {"future version", R"({"version":"6.0","armature":[]})", "unsupported version"},
    {"version not a string", R"({"version":4.5,"armature":[]})", "no \"version\""},
    {"no armature list", R"({"version":"4.5"})", "no \"armature\" list"},
    {"armature not a list", R"({"version":"4.5","armature":{}})", "no \"armature\" list"},
    {"armature without name", R"({"version":"4.5","armature":[{"bone":[]}]})", "has no name"},
    {"bone without name", R"({"version":"5.5","armature":[{"name":"A","bone":[{}]}]})",
     "has no name"},
    {"unknown parent",
     R"({"version":"4.5","armature":[{"name":"A","bone":[{"name":"b","parent":"x"}]}]})",
     "unknown parent \"x\""},
    {"bone cycle",
     R"({"version":"4.5","armature":[{"name":"A","bone":[{"name":"a","parent":"b"},{"name":"b","parent":"a"}]}]})",
     "cycle"},
    {"slot on unknown bone",
     R"({"version":"4.5","armature":[{"name":"A","bone":[{"name":"b"}],"slot":[{"name":"s","parent":"q"}]}]})",
     "unknown bone \"q\""},
    {"animation without name",
     R"({"version":"4.5","armature":[{"name":"A","animation":[{"duration":3}]}]})", "has no name"},
    {"absolute data", R"({"version":"4.5","isGlobal":1,"armature":[]})", "isGlobal"},
};

INSTANTIATE_TEST_SUITE_P(Skeleton, BadSkeleton, ::testing::ValuesIn(kBadSkeletons));

// A suite of its own, because the atlas has its own parser and its own required keys.
class BadAtlas : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadAtlas, GivesNullAndOneLine) {
    LogCapture log;
    std::string error;
    EXPECT_FALSE(parseTextureAtlasData(GetParam().text, "bad_tex.json", &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
    // Counts the tagged lines rather than all lines: one failure must give one "SKELETON" line.
    EXPECT_EQ(log.count("SKELETON"), 1u);
}

// Image path, region list, region name and region width are required. A missing width is an error,
// not a default, unlike the wrongly typed values in the next test.
const BadFile kBadAtlases[] = {
    {"empty", "", "not valid JSON"},
    {"truncated", R"({"imagePath":"a.png","SubTexture":[{"name":"x","x":)", "not valid JSON"},
    {"no image", R"({"SubTexture":[]})", "no \"imagePath\""},
    {"no regions", R"({"imagePath":"a.png"})", "no \"SubTexture\" list"},
    {"region without name",
     R"({"imagePath":"a.png","SubTexture":[{"x":0,"y":0,"width":1,"height":1}]})", "has no name"},
    {"region without width",
     R"({"imagePath":"a.png","SubTexture":[{"name":"r","x":0,"y":0,"height":1}]})", "no \"width\""},
};

INSTANTIATE_TEST_SUITE_P(Skeleton, BadAtlas, ::testing::ValuesIn(kBadAtlases));

// Structure is strict but single values are lenient: a wrong type reads as that field's default
// and the file still loads. Strings are not converted, so "x":"1" gives 0 and not 1.
TEST(SkeletonParser, WrongTypedValuesReadAsDefaults) {
    const char* text = R"({"version":"5.0","frameRate":"fast","armature":[{"name":"A",
        "bone":[{"name":"b","transform":{"x":"1","y":null,"scX":true}}],
        "animation":[{"name":"n","duration":"x","playTimes":null}]}]})";
    auto data = parseDragonBonesData(text, "loose.json");
    ASSERT_TRUE(data);
    // The defaults differ by field: 24 for the frame rate, 1 for a scale, and one frame and one
    // play for an animation.
    EXPECT_EQ(data->frameRate, 24);
    const BoneData& b = data->armatures[0].bones[0];
    EXPECT_EQ(b.transform.x, 0);
    EXPECT_EQ(b.transform.scX, 1);
    const AnimationData& a = data->armatures[0].animations[0];
    EXPECT_EQ(a.frameCount, 1);
    EXPECT_EQ(a.playTimes, 1);
}

// Puts each spelling of a tween into the first of two keyframes and checks which kind that key
// gets.
TEST(SkeletonParser, TweenEasingValues) {
    struct Row {
        const char* key;
        Tween::Kind kind;
    };
    // Zero and null are different: 0 is a linear tween and null holds the value. A curve wins over
    // a null easing beside it.
    const Row rows[] = {
        {R"("tweenEasing":null)", Tween::Kind::None},
        {R"("x":1)", Tween::Kind::None}, // absent: holds
        {R"("tweenEasing":0)", Tween::Kind::Linear},
        {R"("tweenEasing":0.5)", Tween::Kind::Easing},
        {R"("tweenEasing":null,"curve":[0,0,1,1])", Tween::Kind::Curve},
    };
    for (const Row& r : rows) {
        // The second frame, with duration 0, closes the timeline and gives the first key something
        // to move towards.
        const std::string text =
            std::string(R"({"version":"5.5","armature":[{"name":"A","bone":[{"name":"b"}],)"
                        R"("animation":[{"name":"n","duration":2,"bone":[{"name":"b",)"
                        R"("translateFrame":[{"duration":2,)") +
            r.key + R"(},{"duration":0,"x":5}]}]}]}]})";
        auto data = parseDragonBonesData(text, "tween.json");
        ASSERT_TRUE(data) << r.key;
        EXPECT_EQ(data->armatures[0].animations[0].bones[0].translate[0].tween.kind, r.kind)
            << r.key;
    }
}

// Checks every tween shape at both ends, in the middle and for steady growth between.
TEST(SkeletonEasing, EndpointsAndShapes) {
    struct Row {
        Tween tween;
        float mid;  // value at 0.5
        bool exact; // mid is exact (else: the side of 0.5 it must lie on)
    };
    Tween linear{Tween::Kind::Linear};
    // An easing of −1 squares the progress, so 0.5 gives 0.25. With 1 it is mirrored, 1 − 0.5² =
    // 0.75, and with 2 it is symmetrical and passes through 0.5.
    Tween easeIn{Tween::Kind::Easing, -1};
    Tween easeOut{Tween::Kind::Easing, 1};
    Tween inOut{Tween::Kind::Easing, 2};
    // Two control points as x1, y1, x2, y2. Both lie on the diagonal, so the curve equals a
    // straight line.
    Tween straightCurve{Tween::Kind::Curve, 0, {0.25f, 0.25f, 0.75f, 0.75f}};
    // The first control point stays at height 0 up to x 0.5, so the curve starts slowly and is
    // still below 0.5 halfway.
    Tween slowCurve{Tween::Kind::Curve, 0, {0.5f, 0, 1, 1}};
    const Row rows[] = {
        {linear, 0.5f, true}, {easeIn, 0.25f, true},       {easeOut, 0.75f, true},
        {inOut, 0.5f, true},  {straightCurve, 0.5f, true}, {slowCurve, 0.2f, false},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(r.tween.apply(0), 0, 1e-5);
        EXPECT_NEAR(r.tween.apply(1), 1, 1e-5);
        if (r.exact)
            EXPECT_NEAR(r.tween.apply(0.5f), r.mid, 1e-4);
        else
            EXPECT_LT(r.tween.apply(0.5f), 0.5f);
        // Walks from 0 to 1 in steps of 0.05. No value may fall below the one before it, apart
        // from a rounding slack of 1e-6.
        float prev = 0;
        for (int i = 1; i <= 20; ++i) {
            const float v = r.tween.apply(i / 20.0f);
            EXPECT_GE(v, prev - 1e-6f);
            prev = v;
        }
    }
    // A point off the middle: a symmetrical but bent curve could pass at 0.5 and fail here.
    EXPECT_NEAR(straightCurve.apply(0.3f), 0.3f, 1e-4);
    // A default tween has no kind and stays at 0, so the first key's value holds until the next
    // key.
    EXPECT_EQ(Tween{}.apply(0.7f), 0); // hold
}

} // namespace

namespace {

// Numbers far outside their type's range, wherever they may sit, read as defaults (no
// undefined conversion, no wrapped index) and the armature still poses and plays.
TEST(SkeletonParser, AbsurdNumbersAreHarmless) {
    // The values lie beyond float (1e300), beyond 32-bit int (3e9), exactly on the int limits, and
    // below the smallest float (1e-300), each large one with both signs.
    const char* values[] = {"1e300",      "-1e300",      "3e9",   "-3e9",
                            "2147483647", "-2147483648", "1e-300"};
    for (const char* v : values) {
        const std::string x = v;
        // The same number goes into every numeric place at once: rate, transform, display index,
        // durations, play times, event values, z-order offsets, offset, turns and curve.
        const std::string text =
            R"({"version":"5.5","frameRate":)" + x + R"(,"armature":[{"name":"A",)" +
            R"("bone":[{"name":"b","transform":{"x":)" + x + R"(,"skX":)" + x + R"(}}],)" +
            R"("slot":[{"name":"s","parent":"b","displayIndex":)" + x + R"(},)" +
            R"({"name":"t","parent":"b"}],)" + R"("animation":[{"name":"a","duration":)" + x +
            R"(,"playTimes":)" + x + "," + R"("frame":[{"duration":)" + x +
            R"(,"events":[{"name":"e","ints":[)" + x + R"(],"floats":[)" + x + R"(]}]}],)" +
            R"("zOrder":{"frame":[{"zOrder":[0,)" + x + R"(,1,)" + x + R"(]}]},)" +
            R"("bone":[{"name":"b","offset":)" + x + R"(,"rotateFrame":[{"duration":)" + x +
            R"(,"clockwise":)" + x + R"(,"curve":[)" + x + R"(,0,1,)" + x + R"(]},{"rotate":)" + x +
            R"(}]}]}]}]})";
        LogCapture quiet;
        auto data = parseDragonBonesData(text, "inline");
        if (!data) continue; // a clean refusal is fine too
        // Parsing alone would not show a bad index or an endless loop, so the armature is also
        // built, faded in and run for 30 frames, half a second.
        Armature arm(data, data->armatures[0], nullptr);
        AnimationState* s = arm.getAnimation()->fadeIn("a", -1, 0);
        ASSERT_TRUE(s) << v;
        for (int i = 0; i < 30; ++i)
            arm.advanceTime(1.0f / 60);
        // Both slots must still be in the draw order, however far the z-order offsets point
        // outside the list.
        EXPECT_EQ(arm.getDrawOrder().size(), 2u) << v;
    }
}

TEST(SkeletonParser, EveryTruncationIsAnErrorNotACrash) {
    for (const char* name : {"Test45_ske.json", "Test55_ske.json", "Test_tex.json"}) {
        const std::string text = readFixture(name);
        LogCapture quiet;
        // Cuts at every seventh byte, starting with the empty text. The loop stops before the cut
        // that would drop just the last character: in a file ending with a newline, that text
        // would still be complete JSON.
        for (size_t cut = 0; cut + 1 < text.size(); cut += 7) {
            // A view of the first `cut` bytes, without a terminator at its end, so the parser has
            // to go by the length it is given.
            const std::string_view part(text.data(), cut);
            if (std::string(name).find("_tex") != std::string::npos)
                EXPECT_FALSE(parseTextureAtlasData(part, name)) << cut;
            else
                EXPECT_FALSE(parseDragonBonesData(part, name)) << cut;
        }
    }
}

// Four keyframes write their events in different ways, and all of them must end up in one flat
// list of actions.
TEST(SkeletonParser, MainTimelineLayouts) {
    // 4.5 strings and actions, 5.0 event objects, 5.5 typed actions: one list, in time order.
    const char* text = R"({"version":"5.0","frameRate":10,"armature":[{"name":"A",
        "animation":[{"name":"n","duration":6,"frame":[
          {"duration":2,"event":"a","sound":"s1"},
          {"duration":2,"events":[{"name":"b","bone":"x","ints":[1,2],"floats":[0.5],"strings":["q"]}]},
          {"duration":1,"actions":[{"type":10,"name":"c"},{"type":11,"name":"s2"},{"type":0,"name":"other"}]},
          {"duration":1,"action":[["gotoAndPlay","more"]]}]}]}]})";
    auto data = parseDragonBonesData(text, "events.json");
    ASSERT_TRUE(data);
    const auto& acts = data->armatures[0].animations[0].actions;
    ASSERT_EQ(acts.size(), 7u);
    using T = ActionData::Type;
    // Within one frame the event comes before its sound, and array entries keep their order. Types
    // 10, 11 and 0 become Frame, Sound and Play; the old "gotoAndPlay" pair also becomes Play,
    // named after its second string.
    const std::pair<T, const char*> want[] = {
        {T::Frame, "a"},  {T::Sound, "s1"},   {T::Frame, "b"},  {T::Frame, "c"},
        {T::Sound, "s2"}, {T::Play, "other"}, {T::Play, "more"}};
    for (size_t i = 0; i < acts.size(); ++i) {
        EXPECT_EQ(acts[i].type, want[i].first) << i;
        EXPECT_EQ(acts[i].name, want[i].second) << i;
    }
    // The first frame lasts 2 at a rate of 10, so the second starts at 0.2 s. The last one starts
    // after 2 + 2 + 1 = 5 frames, at 0.5 s.
    EXPECT_FLOAT_EQ(acts[2].time, 0.2f);
    EXPECT_EQ(acts[2].bone, "x");
    EXPECT_EQ(acts[2].ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(acts[2].strings, (std::vector<std::string>{"q"}));
    EXPECT_FLOAT_EQ(acts[6].time, 0.5f);
}

} // namespace

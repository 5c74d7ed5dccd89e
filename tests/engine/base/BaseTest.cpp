// Engine base: ref counting, affine math, Value conversions and lines said once.
#include "support/LogCapture.h"

#include "base/Log.h"
#include "base/Math.h"
#include "base/ProgrammingError.h"
#include "base/Ref.h"
#include "base/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace {
using namespace orb;

// Checks the base types against results worked out by hand: shared ownership, affine transforms,
// colour bytes and reading a Value as another type. The ownership tests watch a static counter
// that the constructor raises and the destructor lowers, and each sets it to zero first because it
// outlives a single test. The rounding and conversion tests walk tables of inputs and name the
// failing one in the message.
struct Tracked : Ref {
    static inline int alive = 0;
    Tracked() { ++alive; }
    ~Tracked() override { --alive; }
    bool init(bool ok) { return ok; }
};

TEST(Ref, CreateWithInitReturnsNullAndFreesOnFailure) {
    Tracked::alive = 0;
    EXPECT_EQ(createWithInit<Tracked>(false), nullptr);
    // A null result alone could hide a leak; the zero count shows that no object built on the way
    // to the failed init is still alive.
    EXPECT_EQ(Tracked::alive, 0);
    auto ok = createWithInit<Tracked>(true);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->getReferenceCount(), 1u);
}

TEST(Ref, StrongPointersShareAndReleaseOnce) {
    Tracked::alive = 0;
    {
        RefPtr<Tracked> a = makeRef<Tracked>();
        RefPtr<Tracked> b = a;
        EXPECT_EQ(a->getReferenceCount(), 2u);
        // The move hands b's reference to c instead of adding one, so b is empty and the count
        // stays at 2, now held by a and c.
        RefPtr<Tracked> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        c.reset();
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(Tracked::alive, 1);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(Affine, ComposesAndInverts) {
    // The rightmost factor acts first. In another order the offset (10, -4) would itself be turned
    // or scaled.
    Affine t = Affine::translation(10, -4) * Affine::rotation(kPi / 2) * Affine::scaling(2, 3);
    Vec2 p = t.apply({1, 1});
    // scale (2,3) -> rotate 90 ccw (-3,2) -> translate (7,-2)
    EXPECT_NEAR(p.x, 7, 1e-5);
    EXPECT_NEAR(p.y, -2, 1e-5);
    Vec2 back = t.inverse().apply(p);
    EXPECT_NEAR(back.x, 1, 1e-5);
    EXPECT_NEAR(back.y, 1, 1e-5);
}

TEST(Color, FloatBytesRoundTrip) {
    Color4B c{5, 15, 45, 255};
    EXPECT_EQ(Color4F(c).toBytes(), c);
    // Channels outside 0 to 1 are clamped, and 0.5 * 255 = 127.5 rounds up to 128.
    EXPECT_EQ((Color4F{2.0f, -1.0f, 0.5f, 1.0f}.toBytes()), (Color4B{255, 0, 128, 255}));
}

// Every kind of input around each byte value: the integer itself, its neighbours, the exact
// half and the floats on either side of it, compared with the library's half-away rounding.
TEST(Color, ClampByteRoundsLikeTheLibraryForEveryInputClass) {
    for (int n = 0; n <= 255; ++n) {
        const float base = static_cast<float>(n);
        const float half = base + 0.5f;
        const float cases[] = {base,
                               std::nextafter(base, 0.0f),
                               std::nextafter(base, 256.0f),
                               half,
                               std::nextafter(half, 0.0f),
                               std::nextafter(half, 256.0f),
                               base + 0.25f,
                               base + 0.75f};
        for (float v : cases) {
            // The ends are settled before lround is asked: for n = 255 the half case is 255.5,
            // which lround alone would turn into 256.
            const long expected = v <= 0 ? 0 : v >= 255 ? 255 : std::lround(v);
            EXPECT_EQ(clampByte(v), expected) << "v = " << v << " (near " << n << ")";
        }
    }
    const float inf = std::numeric_limits<float>::infinity();
    // Expected bytes are written out here because lround has no dependable result for infinities
    // and NaN. NaN also fails both range comparisons, so it needs its own rule, which is 0.
    const std::pair<float, int> edges[] = {
        {-0.0f, 0},
        {-0.5f, 0},
        {-1e30f, 0},
        {-inf, 0},
        {std::numeric_limits<float>::denorm_min(), 0},
        {std::numeric_limits<float>::min(), 0},
        {254.5f, 255},
        {std::nextafter(254.5f, 0.0f), 254},
        {255.0f, 255},
        {std::nextafter(255.0f, 256.0f), 255},
        {1e30f, 255},
        {inf, 255},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& [v, expected] : edges)
        EXPECT_EQ(clampByte(v), expected) << "v = " << v;
}

TEST(Value, ConversionsFollowTheUsualRules) {
    struct Row {
        Value v;
        bool b;
        int i;
        double d;
        std::string s;
    };
    // The less obvious rows: fractions are cut towards zero (-3.75 gives -3), 1e300 saturates at
    // the largest int, the text "true" is true as a bool yet 0 as a number, and doubles print with
    // up to 17 significant digits.
    const Row rows[] = {
        {Value(), false, 0, 0.0, ""},
        {Value(true), true, 1, 1.0, "true"},
        {Value(42), true, 42, 42.0, "42"},
        {Value(2.5f), true, 2, 2.5, "2.5"},
        {Value(-3.75), true, -3, -3.75, "-3.75"},
        {Value("17"), true, 17, 17.0, "17"},
        {Value("garbage"), false, 0, 0.0, "garbage"},
        {Value("true"), true, 0, 0.0, "true"},
        {Value(1e300), true, 2147483647, 1e300, "1.0000000000000001e+300"},
        {Value(ValueMap{}), false, 0, 0.0, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.s);
        EXPECT_EQ(r.v.asBool(), r.b);
        EXPECT_EQ(r.v.asInt(), r.i);
        EXPECT_DOUBLE_EQ(r.v.asDouble(), r.d);
        EXPECT_EQ(r.v.asString(), r.s);
    }
}

TEST(Value, ContainersReadEmptyForOtherTypes) {
    Value v(5);
    // Asking for a container the Value does not hold yields an empty one, so callers can iterate
    // without checking the type.
    EXPECT_TRUE(v.asValueMap().empty());
    const Value cv(ValueVector{Value(1), Value("a")});
    ASSERT_EQ(cv.asValueVector().size(), 2u);
    EXPECT_EQ(cv.asValueVector()[1].asString(), "a");
    EXPECT_TRUE(cv.asValueMap().empty());
}

// A line said once is not said again however often it is asked for, whatever the calls between;
// another text, tag or level is another line; a capture forgets what was said before it.
TEST(Log, LinesSaidOnceAreSaidOncePerProcess) {
    orbtest::LogCapture log;
    for (int game = 0; game < 3; ++game) {
        ORB_LOGW_ONCE("CAT", "%s unavailable; %s", "cat skeleton", "cats are plain nodes");
        ORB_LOGW_ONCE("CAT", "%s unavailable; %s", "paw skeleton", "the paw is a plain node");
        ORB_LOGW_ONCE("PAW", "%s unavailable; %s", "cat skeleton", "cats are plain nodes");
        ORB_LOGW("CAT", "said every time");
        logLineOnce(LogLevel::Error, "CAT", "cat skeleton unavailable; cats are plain nodes");
    }
    EXPECT_EQ(log.count("CAT: cat skeleton unavailable; cats are plain nodes"), 2u) << log.dump();
    EXPECT_EQ(log.count("CAT: paw skeleton unavailable"), 1u) << log.dump();
    EXPECT_EQ(log.count("PAW: cat skeleton unavailable"), 1u) << log.dump();
    EXPECT_EQ(log.count("said every time"), 3u);
    {
        orbtest::LogCapture again;
        ORB_LOGW_ONCE("CAT", "cat skeleton unavailable; cats are plain nodes");
        EXPECT_EQ(again.lines.size(), 1u) << "a new capture hears it once more";
    }
    // A line below the level is dropped and not remembered: it is said once it may be heard.
    setLogLevel(LogLevel::Error);
    ORB_LOGW_ONCE("BG", "star images unavailable");
    setLogLevel(LogLevel::Debug);
    ORB_LOGW_ONCE("BG", "star images unavailable");
    EXPECT_EQ(log.count("BG: star images unavailable"), 1u) << log.dump();
}

// A broken contract is one Error line under "ASSERT" naming the place, the words and the
// condition, then the one programming-error handler (a test's throws instead of aborting); a
// kept contract says nothing. Where asserts are compiled out nothing is checked at all.
TEST(Assert, ABrokenContractLogsOneLineThenCallsTheHandler) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out of this build";
#else
    struct Seen {
        std::string tag, line;
    };
    ProgrammingErrorHandler old =
        setProgrammingErrorHandler([](const std::string& tag, const std::string& line) {
            throw Seen{tag, line};
        });
    orbtest::LogCapture log;
    int evaluated = 0;
    ORB_ASSERT(++evaluated == 1, "a kept contract");
    EXPECT_EQ(evaluated, 1) << "the condition is evaluated once";
    EXPECT_TRUE(log.lines.empty()) << log.dump();
    RefPtr<Ref> none;
    bool thrown = false;
    try {
        (void)*none;
    } catch (const Seen& seen) {
        thrown = true;
        EXPECT_EQ(seen.tag, "ASSERT");
        EXPECT_NE(seen.line.find("programming error: "), std::string::npos) << seen.line;
        EXPECT_NE(seen.line.find("Ref.h:"), std::string::npos) << seen.line;
        EXPECT_NE(seen.line.find("dereference of a null RefPtr (p_)"), std::string::npos)
            << seen.line;
    }
    setProgrammingErrorHandler(std::move(old));
    EXPECT_TRUE(thrown);
    ASSERT_EQ(log.lines.size(), 1u) << log.dump();
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines[0].tag, "ASSERT");
#endif
}

} // namespace

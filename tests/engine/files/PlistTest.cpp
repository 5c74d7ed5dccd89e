// Property lists: round trips of every value kind (nested too, awkward strings included), a
// plist written by another tool, and one row per corrupt-file shape.
#include "FilesTestUtil.h"

#include "platform/internal/RealText.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace orbtest {
namespace {

using namespace orb;

// Turns Value trees into plist text and back, then checks that the result equals what went in. The
// Plist tests work on text in memory, several of them through roundTrip, which also expects the
// reader to report success. The FilesTest cases send the same format through real files in the
// fixture's fresh folder and count log lines, because a failed file read is otherwise seen only as
// an empty map. The small string builders in the middle supply the damaged inputs for the
// corrupt-file table. The last test calls the number-to-text helper directly, without any plist
// around it.
ValueMap roundTrip(const ValueMap& m) {
    bool ok = false;
    ValueMap back = FileUtils::valueMapFromPlist(FileUtils::valueMapToPlist(m), &ok);
    EXPECT_TRUE(ok);
    return back;
}

TEST(Plist, RoundTripsEveryKindNested) {
    // This map is used twice below, once inside the list and once directly under "dict", so the
    // same contents must survive at two depths. It carries an empty dict of its own.
    ValueMap inner{{"flag", Value(false)}, {"n", Value(-7)}, {"empty", Value(ValueMap{})}};
    ValueVector list{Value(1),    Value("two"), Value(3.5),
                     Value(true), Value(inner), Value(ValueVector{Value(1), Value(ValueVector{})})};
    ValueMap m{
        {"bool", Value(true)},
        {"intMax", Value(INT_MAX)},
        {"intMin", Value(INT_MIN)},
        {"zero", Value(0)},
        {"double", Value(0.1)},
        {"big", Value(1e300)},
        {"tiny", Value(-2.5e-300)},
        {"string", Value("hello")},
        {"list", Value(list)},
        {"dict", Value(inner)},
        {"emptyList", Value(ValueVector{})},
        {"deep", Value(ValueMap{{"a", Value(ValueMap{{"b", Value(ValueMap{{"c", Value(1)}})}})}})},
    };
    // Doubles and ints come back with their type; the map compares whole.
    EXPECT_EQ(roundTrip(m), m);
}

// The type must come back as Double even for values that are whole numbers, such as -0.0f and
// 3.4e38f. The comparison is exact, so the text has to carry enough digits for 1.0f / 3.0f to read
// back as the same float.
TEST(Plist, FloatsComeBackAsTheSameNumber) {
    const float values[] = {0.65f, 1.0f / 3.0f, -0.0f, 1e-30f, 3.4e38f};
    for (float f : values) {
        ValueMap back = roundTrip({{"f", Value(f)}});
        EXPECT_EQ(back["f"].getType(), Value::Type::Double);
        EXPECT_EQ(back["f"].asFloat(), f);
    }
    // NaN never equals itself, so these two cannot be checked by comparing maps as the other tests
    // do.
    ValueMap back = roundTrip({{"inf", Value(INFINITY)}, {"nan", Value(NAN)}});
    EXPECT_TRUE(std::isinf(back["inf"].asDouble()));
    EXPECT_TRUE(std::isnan(back["nan"].asDouble()));
}

TEST(Plist, StringsSurviveWhateverTheyHold) {
    // Besides markup, the awkward ones are line ends and control characters: a conforming XML
    // parser turns a raw "\r\n" into "\n", and XML 1.0 cannot represent \x01 at all, so the writer
    // and reader have to agree on how both are carried.
    const std::string strings[] = {
        "",
        " ",
        "   ",
        "\t\n",
        " leading and trailing ",
        "a&b<c>d\"e'f",
        "&amp; already escaped",
        "]]> and <![CDATA[",
        "<!-- not a comment -->",
        "line one\nline two",
        "windows\r\nline\r",
        "tab\there",
        "controls \x01\x02\x1f",
        "utf-8: \xc3\xbc \xe2\x82\xac \xf0\x9f\x98\x80",
        "</string></dict></plist>",
    };
    for (const auto& s : strings) {
        SCOPED_TRACE(s);
        // Each string is tried as a key, as a direct value and as an array element.
        ValueMap back = roundTrip({{s, Value(s)}, {"k", Value(ValueVector{Value(s)})}});
        // The count comes first because indexing a map with a missing key inserts a default value,
        // which would blur a lost key with a changed one.
        ASSERT_EQ(back.count(s), 1u);
        EXPECT_EQ(back[s].asString(), s);
        EXPECT_EQ(back["k"].asValueVector().at(0).asString(), s);
    }
}

// Any value may sit at the top (the scores file is an array of dicts); the dict-only reader
// still refuses anything but a dict there.
TEST(Plist, AnyValueAtTheTopRoundTrips) {
    const orb::Value values[] = {
        orb::Value(orb::ValueVector{orb::Value(orb::ValueMap{{"score", 12}, {"date", "d"}}),
                                    orb::Value(orb::ValueMap{{"score", 7}})}),
        orb::Value(orb::ValueVector{}),
        orb::Value(orb::ValueMap{{"k", true}}),
        orb::Value(42),
    };
    for (const orb::Value& v : values) {
        const std::string text = FileUtils::valueToPlist(v);
        bool ok = false;
        EXPECT_EQ(FileUtils::valueFromPlist(text, &ok), v) << text;
        EXPECT_TRUE(ok) << text;
        bool dictOk = false;
        FileUtils::valueMapFromPlist(text, &dictOk);
        // Of the four values only {"k": true} is a dict, so the dict-only reader must accept that
        // text and refuse the two arrays and the bare 42.
        EXPECT_EQ(dictOk, v.getType() == orb::Value::Type::Map) << text;
    }
    // In turn: no text, a plist without a value, two values at the top, and an unsupported element
    // inside an array.
    for (const char* bad :
         {"", "<plist version=\"1.0\"></plist>", "<plist version=\"1.0\"><array/><array/></plist>",
          "<plist version=\"1.0\"><array><date>x</date></array></plist>"}) {
        // Starts as true so that a reader which never writes the flag fails the test.
        bool ok = true;
        FileUtils::valueFromPlist(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(Plist, NullIsWrittenAsAnEmptyString) {
    // A plist has no null element, so this is the one kind whose type changes: Value() goes in and
    // Value("") comes out.
    ValueMap back = roundTrip({{"nothing", Value()}});
    EXPECT_EQ(back["nothing"], Value(""));
}

TEST(Plist, ReadsAPlistWrittenElsewhere) {
    // The text mixes forms that must all be accepted: a DOCTYPE, a comment, blanks around a
    // number, an explicit plus sign, and empty elements written both as one tag and as a pair.
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
  <!-- saved by an older build -->
  <dict>
    <key>stars</key>   <integer> 42 </integer>
    <key>neg</key><integer>-3</integer>
    <key>plus</key><integer>+5</integer>
    <key>huge</key><integer>4294967296</integer>
    <key>ratio</key><real>0.5</real>
    <key>exp</key><real>1E3</real>
    <key>name</key><string>Kiv &amp; co</string>
    <key>empty</key><string/>
    <key>on</key><true/>
    <key>off</key><false></false>
    <key>levels</key><array><integer>1</integer><dict><key>x</key><real>2</real></dict></array>
    <key>stars</key><integer>43</integer>
  </dict>
</plist>)";
    bool ok = false;
    ValueMap m = FileUtils::valueMapFromPlist(xml, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(m["stars"], Value(43)); // a repeated key: the last one wins
    EXPECT_EQ(m["neg"], Value(-3));
    EXPECT_EQ(m["plus"], Value(5));
    // 4294967296 is 2^32, too wide for a 32-bit int, so the number is checked through asDouble and
    // the type that holds it is left open.
    EXPECT_EQ(m["huge"].asDouble(), 4294967296.0);
    EXPECT_EQ(m["ratio"], Value(0.5));
    EXPECT_EQ(m["exp"], Value(1000.0));
    EXPECT_EQ(m["name"], Value("Kiv & co"));
    EXPECT_EQ(m["empty"], Value(""));
    EXPECT_EQ(m["on"], Value(true));
    EXPECT_EQ(m["off"], Value(false));
    // Stops the test on a wrong size, since the next line indexes element 1.
    ASSERT_EQ(m["levels"].asValueVector().size(), 2u);
    EXPECT_EQ(m["levels"].asValueVector()[1].asValueMap().at("x"), Value(2.0));
}

TEST_F(FilesTest, FileRoundTrip) {
    auto* fu = FileUtils::getInstance();
    const std::string path = (dir_ / "GD").string();
    ValueMap m{{"best", Value(1234)}, {"stars", Value(ValueVector{Value(3), Value(0)})}};
    ASSERT_TRUE(fu->writeValueMapToFile(m, path));
    EXPECT_EQ(fu->getValueMapFromFile(path), m);
    m["best"] = Value(99);
    ASSERT_TRUE(fu->writeValueMapToFile(m, path));
    EXPECT_EQ(fu->getValueMapFromFile(path), m);
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"GD"});
    EXPECT_EQ(logCount("FILES"), 0);
}

std::string validPlist() {
    return FileUtils::valueMapToPlist(
        {{"best", Value(1234)}, {"name", Value("kiv")}, {"list", Value(ValueVector{Value(1)})}});
}

// Returns bare array tags with no plist around them: nested(2) gives two opening tags followed by
// two closing ones. Callers put the result inside wrap.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += "<array>";
    for (int i = 0; i < depth; ++i)
        s += "</array>";
    return s;
}

// The body is inserted as it stands, without escaping, so a row can hold malformed dict contents
// inside an otherwise sound document.
std::string wrap(const std::string& dictBody) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + dictBody + "</dict></plist>";
}

TEST_F(FilesTest, CorruptFilesReadAsAnEmptyMapWithOneLogLine) {
    const std::string valid = validPlist();
    // One bad leaf must empty the whole map, not just drop its own key. The "not xml" row gives
    // its length explicitly because its first byte is zero and would otherwise end the string. The
    // hundred-thousand-deep row is well-formed, yet must be refused without exhausting the stack.
    struct Row {
        const char* label;
        std::optional<std::string> contents; // nullopt: no file at all
    } rows[] = {
        {"missing", std::nullopt},
        {"empty", ""},
        {"blank", "  \n\t"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"truncated before the end tag", valid.substr(0, valid.rfind("</plist>"))},
        {"not xml", std::string("\x00\xff\xfe garbage \x01", 14)},
        {"text", "best=1234"},
        {"xml but not a plist", "<html><body>hi</body></html>"},
        {"bare dict", "<dict><key>a</key><integer>1</integer></dict>"},
        {"root is an array", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"root is a string", "<plist version=\"1.0\"><string>x</string></plist>"},
        {"empty plist", "<plist version=\"1.0\"></plist>"},
        {"two roots", "<plist><dict/><dict/></plist>"},
        {"integer that is text", wrap("<key>a</key><integer>abc</integer>")},
        {"integer with a fraction", wrap("<key>a</key><integer>1.5</integer>")},
        {"empty integer", wrap("<key>a</key><integer/>")},
        {"integer too wide", wrap("<key>a</key><integer>99999999999999999999999</integer>")},
        {"real that is text", wrap("<key>a</key><real>1.2.3</real>")},
        {"unknown element", wrap("<key>a</key><date>2024-01-01T00:00:00Z</date>")},
        {"data element", wrap("<key>a</key><data>AAAA</data>")},
        {"key without value", wrap("<key>a</key>")},
        {"two keys in a row", wrap("<key>a</key><key>b</key><integer>1</integer>")},
        {"value without key", wrap("<integer>1</integer>")},
        {"element inside a string", wrap("<key>a</key><string>x<b/>y</string>")},
        {"nested a hundred thousand deep", wrap("<key>a</key>" + nested(100000))},
        {"bad value deep down",
         wrap("<key>a</key><array><dict><key>b</key><integer>x</integer></dict></array>")},
    };
    auto* fu = FileUtils::getInstance();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        const fs::path p = dir_ / "corrupt.plist";
        // Clears the previous row's file, so a row without contents really finds none; removing an
        // absent file is not an error.
        fs::remove(p);
        if (r.contents) writeFile(p, *r.contents);
        // Makes the count below belong to this row alone.
        clearLogs();
        EXPECT_TRUE(fu->getValueMapFromFile(p.string()).empty());
        EXPECT_EQ(logCount("FILES"), 1);
        // The same text also goes straight to the in-memory reader, which reports failure through
        // its flag; a missing file has no text to pass.
        if (r.contents) {
            bool ok = true;
            EXPECT_TRUE(FileUtils::valueMapFromPlist(*r.contents, &ok).empty());
            EXPECT_FALSE(ok);
        }
    }
}

TEST_F(FilesTest, AnEmptyDictIsValid) {
    const fs::path p = dir_ / "empty.plist";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile({}, p.string()));
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(p.string()).empty());
    // A failed read also gives an empty map, so the absence of a log line is what shows that this
    // one succeeded.
    EXPECT_EQ(logCount("FILES"), 0);
}

// The fallback for standard libraries without floating-point to_chars (the browser build's): every
// value reads back exactly, with no more digits than it needs.
TEST(RealText, PrintfFallbackIsShortestAndExact) {
    struct Case {
        double value;
        const char* text;
    };
    // The digits needed vary: 0.1 takes one, 1.0 / 3.0 takes sixteen and DBL_MAX seventeen.
    // 100000.0 becomes "1e+05" because printf's %g style switches to an exponent once the exponent
    // reaches the precision, here 5 against 1.
    const Case doubles[] = {
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {-2.5e-300, "-2.5e-300"},
        {1e300, "1e+300"},
        {100000.0, "1e+05"},
        {0.0, "0"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {123.456, "123.456"},
    };
    for (const Case& c : doubles) {
        const std::string t = detail::shortestRealTextByPrintf(c.value);
        EXPECT_EQ(t, c.text);
        EXPECT_EQ(std::strtod(t.c_str(), nullptr), c.value) << t;
    }
    // Floats need only read back as floats: "0.1" is enough for 0.1f, while the same value taken
    // as a double needs 0.10000000149011612. The literal 16777217.0f is 2^24 + 1, which a float
    // cannot hold, so the value tested is 16777216.
    for (float f : {0.1f, 1.0f / 3.0f, FLT_MAX, FLT_MIN, 16777217.0f, -0.5f}) {
        const std::string t = detail::shortestRealTextByPrintf(f);
        EXPECT_EQ(std::strtof(t.c_str(), nullptr), f) << t;
        EXPECT_LE(t.size(), detail::shortestRealText(f).size() + 4) << t; // exponent spelling
    }
}

} // namespace
} // namespace orbtest

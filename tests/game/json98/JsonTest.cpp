// Tests of json98::Json: kinds and their numbering, truncating accessors, defaults on Null,
// the shared miss answer, writable lookup, deep copies and the kind-driven assignment, and the
// recycling of member nodes between values and threads.
#include "json98/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using json98::Json;

namespace {

TEST(Json, KindNumberingIsFixed) {
    EXPECT_EQ(Json::Null, 0);
    EXPECT_EQ(Json::Int, 1);
    EXPECT_EQ(Json::Double, 2);
    EXPECT_EQ(Json::Bool, 3);
    EXPECT_EQ(Json::String, 4);
    EXPECT_EQ(Json::Array, 5);
    EXPECT_EQ(Json::Object, 6);
    EXPECT_EQ(Json().kind(), Json::Null);
    EXPECT_EQ(Json(7).kind(), Json::Int);
    EXPECT_EQ(Json(7.0).kind(), Json::Double);
    EXPECT_EQ(Json(true).kind(), Json::Bool);
    EXPECT_EQ(Json("text").kind(), Json::String); // a literal must not become a Bool
    EXPECT_EQ(Json(std::string("text")).kind(), Json::String);
    EXPECT_EQ(Json(Json::array{Json(1)}).kind(), Json::Array);
    EXPECT_EQ(Json(Json::object{{"a", Json(1)}}).kind(), Json::Object);
}

TEST(Json, NumbersShareStorageAndTruncateTowardZero) {
    struct Row {
        Json value;
        int asInt;
        long asLong;
        double asDouble;
        float asFloat;
    };
    const Row rows[] = {
        {Json(7), 7, 7, 7.0, 7.0f},
        {Json(2.9), 2, 2, 2.9, 2.9f},
        {Json(-2.9), -2, -2, -2.9, -2.9f},
        {Json(0.0), 0, 0, 0.0, 0.0f},
        {Json(123456.75), 123456, 123456, 123456.75, 123456.75f},
        {Json(), 0, 0, 0.0, 0.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.asDouble);
        EXPECT_EQ(r.value.int_value(), r.asInt);
        EXPECT_EQ(r.value.long_value(), r.asLong);
        EXPECT_DOUBLE_EQ(r.value.double_value(), r.asDouble);
        EXPECT_FLOAT_EQ(r.value.float_value(), r.asFloat);
    }
}

TEST(Json, HugeNumbersClampInsteadOfOverflowing) {
    EXPECT_EQ(Json(1e300).int_value(), std::numeric_limits<int>::max());
    EXPECT_EQ(Json(-1e300).int_value(), std::numeric_limits<int>::min());
}

TEST(Json, DefaultsApplyOnlyToNull) {
    const Json null;
    EXPECT_EQ(null.int_value(5), 5);
    EXPECT_EQ(null.long_value(6L), 6L);
    EXPECT_FLOAT_EQ(null.float_value(1.5f), 1.5f);
    EXPECT_DOUBLE_EQ(null.double_value(2.5), 2.5);
    EXPECT_TRUE(null.bool_value(true));
    EXPECT_EQ(null.string_value(std::string("dflt")), "dflt");

    // Any other kind answers from its storage, even with a default and even across kinds.
    EXPECT_EQ(Json(3.7).int_value(5), 3);
    EXPECT_FLOAT_EQ(Json(4).float_value(1.5f), 4.0f);
    EXPECT_FALSE(Json(false).bool_value(true));
    EXPECT_EQ(Json("abc").string_value(std::string("dflt")), "abc");
    EXPECT_EQ(Json(4).string_value(std::string("dflt")), "");
}

TEST(Json, ReadOnlyLookupMissesWithTheSharedNull) {
    const Json object = Json(Json::object{{"x", Json(1.0)}});
    const Json cases[] = {Json(), Json(3), Json("x"), object};
    for (const Json& v : cases) {
        SCOPED_TRACE(v.kind());
        const Json& miss = v["missing"];
        EXPECT_EQ(&miss, &Json::nul_json);
        EXPECT_EQ(miss.int_value(5), 5);
        EXPECT_EQ(miss.int_value(), 0);
        EXPECT_FLOAT_EQ(miss.float_value(1.5f), 1.5f);
    }
    // The lookup did not change anything.
    EXPECT_EQ(cases[0].kind(), Json::Null);
    EXPECT_EQ(object.object_items().size(), 1u);
    EXPECT_EQ(&object["x"], &object.object_items().at("x"));
}

TEST(Json, KeysAreNotPaths) {
    Json v;
    v["psDetailColor.r"] = Json(255);
    const Json& cv = v;
    EXPECT_EQ(cv["psDetailColor.r"].int_value(), 255);
    EXPECT_EQ(&cv["psDetailColor"], &Json::nul_json);
}

TEST(Json, WritableLookupTurnsNullIntoObjectOnce) {
    Json v;
    Json& first = v["x"];
    EXPECT_EQ(v.kind(), Json::Object);
    ASSERT_EQ(v.object_items().size(), 1u);
    EXPECT_EQ(first.kind(), Json::Null);
    Json& second = v["x"];
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(v.object_items().size(), 1u);
}

TEST(Json, PayloadBuiltMemberByMemberIsOrderedByKey) {
    Json p;
    p["y"] = Json(2.0);
    p["x"] = Json(1.0);
    p["soundOn"] = Json(true);
    p["psDetailColor.r"] = Json(255);
    std::vector<std::string> keys;
    for (const auto& [k, v] : p.object_items())
        keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"psDetailColor.r", "soundOn", "x", "y"}));
    EXPECT_TRUE(p["soundOn"].bool_value());
    // The score travels as a Double and is read as an int.
    Json score;
    score["score"] = Json(57.0);
    EXPECT_EQ(score["score"].int_value(), 57);
}

TEST(Json, CopiesAreDeepAndIndependent) {
    Json source;
    source["inner"]["a"] = Json(1.0);
    source["list"] = Json(Json::array{Json(1), Json("two")});
    Json copy(source);
    copy["inner"]["a"] = Json(9.0);
    copy["inner"]["b"] = Json(true);
    copy["list"][std::size_t{0}] = Json(5);
    const Json& src = source;
    EXPECT_DOUBLE_EQ(src["inner"]["a"].double_value(), 1.0);
    EXPECT_EQ(src["inner"].object_items().size(), 1u);
    EXPECT_EQ(src["list"][std::size_t{0}].int_value(), 1);
    EXPECT_EQ(src["list"][1].string_value(), "two");

    Json assigned;
    assigned = source;
    assigned["inner"]["a"] = Json(3.0);
    EXPECT_DOUBLE_EQ(src["inner"]["a"].double_value(), 1.0);
}

TEST(Json, AssignmentCopiesOnlyTheSourceKindsPayload) {
    Json v;
    v["a"] = Json(1.0);
    v = Json(2.5);
    EXPECT_EQ(v.kind(), Json::Double);
    EXPECT_FLOAT_EQ(v.float_value(), 2.5f);
    // A copy carries only the Double: the former members do not travel.
    const Json copy(v);
    EXPECT_EQ(copy.kind(), Json::Double);
    EXPECT_TRUE(copy.object_items().empty());
    EXPECT_EQ(&copy["a"], &Json::nul_json);

    // Bool writes only the flag; String writes only the text.
    Json s("hello");
    s = Json(true);
    EXPECT_EQ(s.kind(), Json::Bool);
    EXPECT_TRUE(s.bool_value());
    EXPECT_EQ(Json(s).string_value(), "");
}

// A moved value carries exactly what a copy of the source would: its kind and that kind's
// payload, never leftovers of an earlier kind.
TEST(Json, MovingCarriesWhatACopyWould) {
    Json leftover("text");
    leftover = Json(true); // the old text stays in storage, unreachable through a copy
    Json object;
    object["inner"]["a"] = Json(2.0);
    const Json rows[] = {Json(),
                         Json(7),
                         Json(-2.9),
                         Json(true),
                         leftover,
                         Json("text"),
                         Json(Json::array{Json(1), Json("two")}),
                         object};
    for (const Json& row : rows) {
        SCOPED_TRACE(row.kind());
        const Json copy(row);
        Json source(row);
        const Json moved(std::move(source));
        EXPECT_EQ(moved.kind(), copy.kind());
        EXPECT_EQ(moved.double_value(), copy.double_value());
        EXPECT_EQ(moved.bool_value(), copy.bool_value());
        EXPECT_EQ(moved.string_value(), copy.string_value());
        EXPECT_EQ(moved.array_items().size(), copy.array_items().size());
        EXPECT_EQ(moved.object_items().size(), copy.object_items().size());
    }
    Json source(object);
    const Json moved(std::move(source));
    EXPECT_DOUBLE_EQ(moved["inner"]["a"].double_value(), 2.0);
}

TEST(Json, AssigningFromOwnMemberIsSafe) {
    Json v;
    v["inner"]["deep"] = Json(4.0);
    v = v["inner"];
    const Json& cv = v;
    EXPECT_DOUBLE_EQ(cv["deep"].double_value(), 4.0);
    EXPECT_EQ(cv.object_items().size(), 1u);
    const Json& alias = v;
    v = alias; // self-assignment keeps the value
    EXPECT_DOUBLE_EQ(cv["deep"].double_value(), 4.0);
}

TEST(Json, NullSourceCopiesNothing) {
    Json v(3.0);
    v = Json();
    EXPECT_EQ(v.kind(), Json::Null);
    EXPECT_EQ(v.int_value(8), 8);
    EXPECT_EQ(Json::nul_json.kind(), Json::Null);
    EXPECT_TRUE(Json::nul_json.object_items().empty());
}

// Member nodes are recycled between values: whatever a value once held must never show in a
// later one, and values alive together must never share a node. Played like the bus plays a
// payload: one copy per receiver, each receiver adding a member of its own, all alive at once.
TEST(Json, RecycledMembersNeverLeakIntoOtherValues) {
    struct Form {
        const char* name;
        std::vector<std::pair<std::string, double>> members;
    };
    const Form forms[] = {
        {"boom", {{"x", 10}, {"y", 20}, {"size", 1.3}, {"psDetailColor.r", 255}}},
        {"shake", {{"force", 2.2}, {"dt", 0.52}}},
        {"score", {{"score", 57}}},
        {"plain", {}},
    };
    for (int round = 0; round < 3; ++round) {
        for (const Form& form : forms) {
            SCOPED_TRACE(form.name);
            Json payload;
            for (const auto& [key, value] : form.members)
                payload[key] = Json(value);
            payload["nested"]["round"] = Json(round);
            std::vector<Json> receivers(6, payload);
            for (size_t i = 0; i < receivers.size(); ++i)
                receivers[i]["mine"] = Json(int(i));
            for (size_t i = 0; i < receivers.size(); ++i) {
                const Json& r = receivers[i];
                EXPECT_EQ(r.object_items().size(), form.members.size() + 2);
                EXPECT_EQ(r["mine"].int_value(), int(i));
                EXPECT_EQ(r["nested"]["round"].int_value(), round);
                EXPECT_EQ(r["nested"].object_items().size(), 1u);
                for (const auto& [key, value] : form.members)
                    EXPECT_DOUBLE_EQ(r[key].double_value(), value) << key;
            }
            const Json& sent = payload;
            EXPECT_EQ(&sent["mine"], &Json::nul_json); // no receiver's member reached the source
            EXPECT_EQ(sent.object_items().size(), form.members.size() + 1);
        }
    }
}

// Each thread recycles its own nodes; a value may be built on one thread and dropped on another.
TEST(Json, ValuesCrossThreads) {
    Json fromMain;
    fromMain["x"] = Json(1.0);
    fromMain["inner"]["y"] = Json(2.0);
    Json fromWorker;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            Json p;
            p["i"] = Json(i);
            Json copy(p);
            EXPECT_EQ(copy["i"].int_value(), i);
        }
        Json mine;
        mine["z"] = Json(3.0);
        fromWorker = mine;
        Json taken(std::move(fromMain)); // dropped here, on the worker
        EXPECT_DOUBLE_EQ(taken["inner"]["y"].double_value(), 2.0);
    });
    worker.join();
    const Json& w = fromWorker;
    EXPECT_DOUBLE_EQ(w["z"].double_value(), 3.0);
    EXPECT_EQ(w.object_items().size(), 1u);
}

} // namespace

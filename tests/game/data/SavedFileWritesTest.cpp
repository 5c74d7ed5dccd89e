// When a kept file is written, and how often: a value the file already holds is not written
// again (unless its last good copy is missing), deferred writes wait for the flush and become one
// write of the latest value, a removal on purpose stays one when later writes join it, what waits
// is written when deferring ends or the owner goes, and a write made for one folder lands there
// even when the folder changes before the flush. Kills in the middle of deferred saves lose
// nothing and break the last good copy's rule.
#include "data/GD.h"
#include "data/SavedFile.h"
#include "game/GameFixture.h"
#include "support/ScratchDir.h"

#include "platform/FileUtils.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Kiv::SavedFile;
using orb::Value;
using orb::ValueMap;

// A dict of `n` entries "K1" .. "Kn", each holding `v`.
Value dictOf(int n, int v = 1) {
    ValueMap m;
    for (int i = 1; i <= n; ++i)
        m["K" + std::to_string(i)] = Value(v);
    return Value(std::move(m));
}

bool isDict(const Value& v) { return v.getType() == Value::Type::Map; }

class SavedFileWrites : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }
    // An empty data folder again (one per row of a table).
    void fresh() { dir_ = gametest::freshWritableDir(); }

    // The file's identity: an atomic replace gives it a new one; 0 when missing.
    ino_t inode(const std::string& name = "F") const {
        struct stat st {};
        return ::stat((dir_ + name).c_str(), &st) == 0 ? st.st_ino : 0;
    }
    Value parsed(const std::string& name) const {
        bool ok = false;
        Value v = orb::FileUtils::valueFromPlist(orbtest::readFile(dir_ + name), &ok);
        return ok ? v : Value();
    }

    std::string dir_;
};

TEST_F(SavedFileWrites, AnUnchangedValueIsNotWrittenAgain) {
    {
        SavedFile f("F", "TEST", "test file");
        f.load(isDict);
        ASSERT_TRUE(f.write(dictOf(2)));
        const ino_t first = inode();
        ASSERT_NE(first, 0u);
        EXPECT_TRUE(f.write(dictOf(2)));
        EXPECT_EQ(inode(), first) << "the same value replaced the file";
        EXPECT_TRUE(f.write(dictOf(2, 7)));
        EXPECT_NE(inode(), first) << "a changed value was not written";
    }
    // The next launch reads what the file holds: writing that back changes nothing either.
    SavedFile again("F", "TEST", "test file");
    const SavedFile::Loaded loaded = again.load(isDict);
    const ino_t held = inode();
    EXPECT_TRUE(again.write(loaded.value));
    EXPECT_EQ(inode(), held);
    // Without its last good copy the same value is written, so that the copy comes back.
    std::filesystem::remove(dir_ + "F.bak");
    SavedFile withoutCopy("F", "TEST", "test file");
    withoutCopy.write(withoutCopy.load(isDict).value);
    EXPECT_EQ(parsed("F.bak"), dictOf(2, 7));
}

TEST_F(SavedFileWrites, DeferredWritesWaitForTheFlushAndBecomeOneWrite) {
    SavedFile f("F", "TEST", "test file");
    f.load(isDict);
    f.write(dictOf(1));
    const ino_t before = inode();
    f.deferWrites(true);
    for (int v = 2; v <= 4; ++v)
        EXPECT_TRUE(f.write(dictOf(1, v)));
    EXPECT_EQ(inode(), before) << "a deferred write reached the disk before the flush";
    EXPECT_EQ(parsed("F"), dictOf(1));
    EXPECT_TRUE(f.hasPendingWrite());
    EXPECT_TRUE(f.flush());
    EXPECT_EQ(parsed("F"), dictOf(1, 4));
    EXPECT_EQ(parsed("F.bak"), dictOf(1, 4));
    EXPECT_FALSE(f.hasPendingWrite());
    EXPECT_FALSE(f.flush()) << "one flush, one write";
    // Changed and changed back before the flush: nothing to write.
    f.write(dictOf(1, 5));
    f.write(dictOf(1, 4));
    const ino_t held = inode();
    f.flush();
    EXPECT_EQ(inode(), held);
}

// The copy follows fewer entries only when they went on purpose, also when a later write
// joins the one that removed them before the flush.
TEST_F(SavedFileWrites, ARemovalOnPurposeStaysOneWhenWritesJoin) {
    const struct {
        const char* label;
        SavedFile::Fewer first;
        int copyEntries;
    } rows[] = {{"removed on purpose", SavedFile::Fewer::Intended, 2},
                {"lost by mistake", SavedFile::Fewer::Refused, 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        fresh();
        SavedFile f("F", "TEST", "test file");
        f.load(isDict);
        f.write(dictOf(3));
        f.deferWrites(true);
        f.write(dictOf(2), row.first);
        f.write(dictOf(2, 9)); // a later change of what is left
        f.flush();
        EXPECT_EQ(parsed("F"), dictOf(2, 9));
        EXPECT_EQ(parsed("F.bak").asValueMap().size(), size_t(row.copyEntries));
    }
}

TEST_F(SavedFileWrites, WhatWaitsIsWrittenWhenDeferringEndsOrTheOwnerGoes) {
    const struct {
        const char* label;
        bool ownerGoes;
    } rows[] = {{"deferring ends", false}, {"the owner goes", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        fresh();
        {
            SavedFile f("F", "TEST", "test file");
            f.load(isDict);
            f.deferWrites(true);
            f.write(dictOf(2));
            EXPECT_EQ(inode(), 0u);
            if (!row.ownerGoes) {
                f.deferWrites(false);
                EXPECT_EQ(parsed("F"), dictOf(2));
                f.write(dictOf(2, 3)); // and from here at once
                EXPECT_EQ(parsed("F"), dictOf(2, 3));
            }
        }
        EXPECT_NE(inode(), 0u);
        EXPECT_EQ(parsed("F.bak"), parsed("F"));
    }
}

TEST_F(SavedFileWrites, AWriteLandsInTheFolderItWasMadeFor) {
    const std::string first = dir_ + "first/", second = dir_ + "second/";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    auto* files = orb::FileUtils::getInstance();
    files->setWritablePath(first);
    SavedFile f("F", "TEST", "test file");
    f.load(isDict);
    f.deferWrites(true);
    f.write(dictOf(1));
    files->setWritablePath(second); // a test, or --data-dir, points elsewhere
    f.write(dictOf(2));
    f.flush();
    EXPECT_EQ(parsed("first/F"), dictOf(1));
    EXPECT_EQ(parsed("second/F"), dictOf(2));
    files->setWritablePath(dir_);
}

// The real thing: a process that saves as a running game does (each frame's changes deferred,
// then flushed after the frame) is killed at arbitrary moments, launch after launch. Each
// launch finds the file whole and its last good copy whole and no older than one save behind
// it, nothing is set aside, and no temporary is left.
TEST_F(SavedFileWrites, KilledDuringDeferredSavesLosesNothing) {
    { Kiv::GD::GDSaved first; }
    int last = 0;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Kiv::GD::GDSaved saving;
            saving.deferSaves(true);
            for (int i = saving.get("SCORE").asInt() + 1;; ++i) {
                saving.set("SCORE", i); // a frame's changes
                saving.set("CNT_STARS", i % 3);
                saving.flushSaves(); // after the frame
            }
        }
        ::usleep(static_cast<useconds_t>(5000 + 4000 * attempt));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Value file = parsed("GD"), copy = parsed("GD.bak");
        ASSERT_TRUE(isDict(file)) << "attempt " << attempt;
        ASSERT_TRUE(isDict(copy)) << "attempt " << attempt;
        const int saved = file.asValueMap().at("SCORE").asInt();
        const int copied = copy.asValueMap().at("SCORE").asInt();
        EXPECT_GE(saved, last) << "an older file came back";
        EXPECT_TRUE(copied == saved || copied == saved - 1) << saved << " / copy " << copied;
        {
            Kiv::GD::GDSaved relaunched;
            EXPECT_EQ(relaunched.get("SCORE").asInt(), saved);
        }
        EXPECT_EQ(orbtest::listDir(dir_), (std::vector<std::string>{"GD", "GD.bak"}));
        last = saved;
    }
    EXPECT_GT(last, 0) << "no save finished in any attempt";
}

} // namespace

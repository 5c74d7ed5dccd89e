// FileUtils: search-path order, name resolution, whole-file reads, the writable folder and the
// atomic write (no temporary left behind, the old file kept on every failure).
#include "FilesTestUtil.h"
#include "support/Env.h"

#include "base/ProgrammingError.h"

#include <csignal>
#include <cstdlib>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orbtest {
namespace {

using namespace orb;

// Exercises the file layer through the shared FileUtils object and checks the outcome on the real
// disk. SearchPathTest builds a small asset tree and points the lookup at it, so its tests vary
// names, folders and root and see whose text comes back. The remaining tests use the plain fixture
// for whole reads, removal, the choice of writable folder, and writes that must either replace a
// file fully or leave it alone. FileUtils state, folder permissions and process limits outlive a
// single call, so tests that change them rely on the fixture's teardown or on restores of their
// own.
class SearchPathTest : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        root_ = dir_ / "assets";
        // The same names repeat across folders with different text, so the contents alone tell
        // which folder a lookup picked.
        writeFile(root_ / "a.txt", "root a");
        writeFile(root_ / "only-root.txt", "root only");
        writeFile(root_ / "images" / "a.txt", "images a");
        writeFile(root_ / "images" / "b.txt", "images b");
        writeFile(root_ / "db" / "a.txt", "db a");
        writeFile(root_ / "db" / "b.txt", "db b");
        writeFile(root_ / "db" / "c.txt", "db c");
        writeFile(dir_ / "outside.txt", "outside");
        fs::create_directories(root_ / "emptydir");
        FileUtils::getInstance()->setDefaultResourceRootPath(root_.string());
        // The empty entry stands for the root itself. With it listed first, the root is searched
        // ahead of paths added later.
        FileUtils::getInstance()->setSearchPaths({""});
    }
    fs::path root_;
};

TEST_F(SearchPathTest, FirstListedPathWins) {
    auto* fu = FileUtils::getInstance();
    fu->addSearchPath("images");
    fu->addSearchPath("db");
    fu->addSearchPath("images"); // a repeat does not reorder
    // The three are the empty entry from SetUp, "images" and "db"; the second "images" adds
    // nothing.
    ASSERT_EQ(fu->getSearchPaths().size(), 3u);
    // The root was set without a trailing slash and is reported with one.
    EXPECT_EQ(fu->getDefaultResourceRootPath(), root_.string() + "/");

    struct Row {
        const char* name;
        std::optional<std::string> contents; // nullopt: not found
    } rows[] = {
        {"a.txt", "root a"},           // the root comes first
        {"b.txt", "images b"},         // then the paths in the order they were added
        {"c.txt", "db c"},             //
        {"db/b.txt", "db b"},          // sub-folders by name
        {"../outside.txt", "outside"}, // ".." resolves as the OS resolves it
        {"missing.txt", std::nullopt},
        {"emptydir", std::nullopt}, // folders are not files
        {"", std::nullopt},
    };
    // Resolution, the existence check and the read by name must agree on each row. A miss gives an
    // empty path and an empty string, not an error.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::string full = fu->fullPathForFilename(r.name);
        EXPECT_EQ(fu->isFileExist(r.name), r.contents.has_value());
        if (r.contents) {
            ASSERT_FALSE(full.empty());
            EXPECT_EQ(readFile(full), *r.contents);
            EXPECT_EQ(fu->getStringFromFile(r.name), *r.contents);
        } else {
            EXPECT_EQ(full, "");
            EXPECT_EQ(fu->getStringFromFile(r.name), "");
        }
    }
}

// The new list has no empty entry, yet only-root.txt is still found, so the root stays as a last
// resort. It comes after the listed folders: a.txt exists in the root too, but "db a" is returned.
TEST_F(SearchPathTest, SetSearchPathsReplacesTheOrderAndKeepsTheRootLast) {
    auto* fu = FileUtils::getInstance();
    fu->setSearchPaths({"db", "images"});
    EXPECT_EQ(readFile(fu->fullPathForFilename("a.txt")), "db a");
    EXPECT_EQ(readFile(fu->fullPathForFilename("b.txt")), "db b");
    EXPECT_EQ(readFile(fu->fullPathForFilename("only-root.txt")), "root only");
    // An absolute search path is used as it stands.
    fu->setSearchPaths({(root_ / "images").string()});
    // The root holds an a.txt as well, so this also shows that the absolute folder is searched
    // before the root.
    EXPECT_EQ(readFile(fu->fullPathForFilename("a.txt")), "images a");
}

// An absolute name that exists comes back unchanged, even outside the root. One that does not
// exist gives an empty path, as a relative miss does.
TEST_F(SearchPathTest, AbsoluteNamesBypassTheSearchPaths) {
    auto* fu = FileUtils::getInstance();
    const std::string outside = (dir_ / "outside.txt").string();
    EXPECT_EQ(fu->fullPathForFilename(outside), outside);
    EXPECT_EQ(fu->fullPathForFilename((dir_ / "nope.txt").string()), "");
}

// "images" is added while the old root is set, yet x.txt exists only under the new one. Relative
// search paths must therefore follow the current root and not stay fixed to the root at the time
// they were added.
TEST_F(SearchPathTest, MovingTheRootMovesThePathsThatHangFromIt) {
    auto* fu = FileUtils::getInstance();
    fu->addSearchPath("images");
    const fs::path other = dir_ / "other";
    writeFile(other / "images" / "x.txt", "other x");
    fu->setDefaultResourceRootPath(other.string());
    EXPECT_EQ(readFile(fu->fullPathForFilename("x.txt")), "other x");
    // The old root must drop out completely, or this file would still be found there.
    EXPECT_EQ(fu->fullPathForFilename("only-root.txt"), "");
}

TEST_F(FilesTest, ReadsBinaryFilesWhole) {
    // The explicit length keeps the bytes after the embedded zero; without it the string would end
    // at "a". With the run of z added, the file is 200006 bytes long.
    std::string bytes("a\0b\xff\n\r", 6);
    bytes += std::string(200000, 'z'); // bigger than one read
    writeFile(dir_ / "bin", bytes);
    auto* fu = FileUtils::getInstance();
    EXPECT_EQ(fu->getStringFromFile((dir_ / "bin").string()), bytes);
    auto data = fu->getDataFromFile((dir_ / "bin").string());
    EXPECT_EQ(std::string(data.begin(), data.end()), bytes);
    // A missing file reads as empty data, so the result alone does not tell it from an empty file.
    EXPECT_TRUE(fu->getDataFromFile((dir_ / "none").string()).empty());
}

TEST_F(FilesTest, RemoveFile) {
    writeFile(dir_ / "gone", "x");
    auto* fu = FileUtils::getInstance();
    EXPECT_TRUE(fu->removeFile((dir_ / "gone").string()));
    EXPECT_FALSE(fs::exists(dir_ / "gone"));
    // The file is already gone, so a second removal reports failure rather than success.
    EXPECT_FALSE(fu->removeFile((dir_ / "gone").string()));
}

TEST_F(FilesTest, WritableFolderFollowsXdgThenHomeAndIsCreatedOnDemand) {
    auto* fu = FileUtils::getInstance();
    fu->setApplicationName("orb-files-test");
    const std::string xdg = (dir_ / "xdg").string();
    const std::string home = (dir_ / "home").string();
    // Only an absolute XDG value is used. Unset, empty and relative values all lead to the same
    // folder under HOME.
    struct Row {
        const char* label;
        const char* xdgValue;
        std::string expected;
    } rows[] = {
        {"xdg set", xdg.c_str(), xdg + "/orb-files-test/"},
        {"xdg unset", nullptr, home + "/.local/share/orb-files-test/"},
        {"xdg empty", "", home + "/.local/share/orb-files-test/"},
        {"xdg relative", "relative/dir", home + "/.local/share/orb-files-test/"},
    };
    // Declared outside the loop so that it holds for all rows, while the XDG value changes with
    // each pass.
    ScopedEnv h("HOME", home.c_str());
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        ScopedEnv x("XDG_DATA_HOME", r.xdgValue);
        fu->setWritablePath(""); // back to the default, recomputed
        // Three rows expect the same folder, so it is deleted each time. Otherwise the directory
        // check could pass on a folder left by the previous row.
        fs::remove_all(r.expected);
        EXPECT_EQ(fu->getWritablePath(), r.expected);
        EXPECT_TRUE(fs::is_directory(r.expected));
    }
}

// A programming error a test can see: the handler throws instead of aborting.
struct MisuseSeen {
    std::string line;
};
class ThrowOnProgrammingError {
public:
    ThrowOnProgrammingError()
        : old_(setProgrammingErrorHandler(
              [](const std::string&, const std::string& line) { throw MisuseSeen{line}; })) {}
    ~ThrowOnProgrammingError() { setProgrammingErrorHandler(std::move(old_)); }

private:
    ProgrammingErrorHandler old_;
};

// The default folder is named after the application; the same name again changes nothing, but
// another one once the folder was handed out would split the player's files over two folders,
// so it is a programming error. Names that are not one plain path segment are refused; an
// explicit folder is never moved by a name, and going back to the default starts afresh.
TEST_F(FilesTest, WritableFolderIsNamedAfterTheApplicationOnce) {
    auto* fu = FileUtils::getInstance();
    const std::string xdg = (dir_ / "xdg").string();
    ScopedEnv x("XDG_DATA_HOME", xdg.c_str());
    ThrowOnProgrammingError throws;
    fu->setWritablePath("");
    fu->setApplicationName("first");
    fu->setApplicationName("second"); // nothing was handed out yet
    EXPECT_EQ(fu->getWritablePath(), xdg + "/second/");
    fu->setApplicationName("second");
    try {
        fu->setApplicationName("third");
        ADD_FAILURE() << "a new name after the folder was used must be refused";
    } catch (const MisuseSeen& seen) {
        EXPECT_NE(seen.line.find("programming error"), std::string::npos) << seen.line;
        EXPECT_NE(seen.line.find(xdg + "/second/"), std::string::npos) << seen.line;
    }
    EXPECT_EQ(fu->getWritablePath(), xdg + "/second/");
    for (const char* bad : {"", "../escape", "a/b", ".hidden"}) {
        fu->setApplicationName(bad);
        EXPECT_EQ(fu->getApplicationName(), "second") << bad;
    }
    const std::string chosen = (dir_ / "chosen").string();
    fu->setWritablePath(chosen);
    fu->setApplicationName("fourth");
    EXPECT_EQ(fu->getWritablePath(), chosen + "/");
    EXPECT_TRUE(fu->isWritablePathOverridden());
    fu->setWritablePath("");
    EXPECT_FALSE(fu->isWritablePathOverridden());
    EXPECT_EQ(fu->getWritablePath(), xdg + "/fourth/");
    EXPECT_EQ(FileUtils::defaultWritablePath("orb"), xdg + "/orb/");
    EXPECT_FALSE(fs::exists(xdg + "/orb")) << "asking for a default creates nothing";
}

// Before the application has a name there is no folder at all: the first read or write of a
// saved file would otherwise land in a folder the next launch does not look in. A fresh process
// (the death test runs this test alone again) aborts with one line.
TEST(WritableFolderDeathTest, AskedForBeforeTheApplicationIsNamedAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(FileUtils::getInstance()->getWritablePath(),
                 "programming error: the writable folder is asked for before the application");
}

// Files are written readable and writable by their owner and folders made 0700, whatever the
// umask: a umask of 0777 once made every save unreadable.
TEST_F(FilesTest, WrittenFilesAndFoldersKeepTheirOwnersRightsWhateverTheUmask) {
    auto* fu = FileUtils::getInstance();
    struct Row {
        mode_t umask;
        mode_t file; // the mode of a new file
    } rows[] = {{0777, 0600}, {0077, 0600}, {0022, 0644}, {0000, 0666}};
    for (const Row& r : rows) {
        SCOPED_TRACE("umask " + std::to_string(r.umask));
        const fs::path folder = dir_ / ("u" + std::to_string(r.umask)) / "nested" / "data";
        const mode_t was = ::umask(r.umask);
        fu->setWritablePath(folder.string());
        const bool wrote = fu->writeStringToFile("saved", (folder / "GD").string());
        ::umask(was);
        ASSERT_TRUE(wrote);
        struct stat st {};
        ASSERT_EQ(::stat((folder / "GD").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, r.file);
        for (const fs::path& made :
             {folder, folder.parent_path(), folder.parent_path().parent_path()}) {
            ASSERT_EQ(::stat(made.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        }
        // A file kept with no rights at all gets its owner's back at the next save.
        fs::permissions(folder / "GD", fs::perms::none);
        ASSERT_TRUE(fu->writeStringToFile("again", (folder / "GD").string()));
        ASSERT_EQ(::stat((folder / "GD").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(FilesTest, WritableFolderOverride) {
    auto* fu = FileUtils::getInstance();
    const fs::path d = dir_ / "data" / "nested";
    // Setting the path creates missing parents too: neither "data" nor "nested" exists beforehand.
    fu->setWritablePath(d.string());
    EXPECT_EQ(fu->getWritablePath(), d.string() + "/");
    EXPECT_TRUE(fs::is_directory(d));
    // A path that already ends in a slash must not gain a second one.
    fu->setWritablePath(d.string() + "/");
    EXPECT_EQ(fu->getWritablePath(), d.string() + "/");
}

TEST_F(FilesTest, AtomicWriteReplacesAndLeavesNoTemporary) {
    auto* fu = FileUtils::getInstance();
    const std::string target = (dir_ / "GD").string();
    ASSERT_TRUE(fu->writeStringToFile("first", target));
    EXPECT_EQ(readFile(target), "first");
    ASSERT_TRUE(fu->writeStringToFile("second, longer", target));
    EXPECT_EQ(readFile(target), "second, longer");
    // Empty contents are a valid write: the file stays, with length zero, and nothing of the
    // longer text remains.
    ASSERT_TRUE(fu->writeStringToFile("", target));
    EXPECT_EQ(readFile(target), "");
    // The exact listing would expose a temporary left by any of the three writes.
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"GD"});
}

TEST_F(FilesTest, AtomicWriteFailuresKeepTheOldFile) {
    auto* fu = FileUtils::getInstance();
    writeFile(dir_ / "keep" / "GD", "old");
    // The child makes the folder at the target path non-empty, and its survival is checked at the
    // end.
    fs::create_directories(dir_ / "isdir" / "GD" / "child");
    writeFile(dir_ / "plainfile", "x");
    // The third row joins an empty last part, which gives a path ending in a slash and so naming
    // no file.
    struct Row {
        const char* label;
        fs::path target;
    } rows[] = {
        {"missing folder", dir_ / "nofolder" / "GD"},
        {"parent is a file", dir_ / "plainfile" / "GD"},
        {"trailing slash", dir_ / "keep" / ""},
        {"target is a folder", dir_ / "isdir" / "GD"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        clearLogs();
        EXPECT_FALSE(fu->writeStringToFile("new", r.target.string()));
        EXPECT_EQ(logCount("FILES"), 1);
        // A caller that reports failures itself gets the reason instead of a log line.
        clearLogs();
        // Each target is tried twice, because the failure has two ways out: without a reason
        // argument it is logged once, with one it fills the string and logs nothing.
        std::string why;
        EXPECT_FALSE(fu->writeStringToFile("new", r.target.string(), &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(logCount("FILES"), 0);
    }
    // Checked after all rows, so these cover both attempts on each target. The missing parent must
    // not have been created either.
    EXPECT_EQ(readFile(dir_ / "keep" / "GD"), "old");
    EXPECT_EQ(listDir(dir_ / "keep"), std::vector<std::string>{"GD"});
    EXPECT_EQ(listDir(dir_ / "isdir"), std::vector<std::string>{"GD"});
    EXPECT_TRUE(fs::is_directory(dir_ / "isdir" / "GD" / "child"));
    EXPECT_FALSE(fs::exists(dir_ / "nofolder"));
    EXPECT_EQ(readFile(dir_ / "plainfile"), "x");
}

// Root ignores folder permissions, so as root the write runs in a child that has dropped to
// "nobody" first.
TEST_F(FilesTest, AtomicWriteIntoReadOnlyFolderKeepsTheOldFile) {
    const fs::path ro = dir_ / "ro";
    writeFile(ro / "GD", "old");
    // Everyone may list and enter the folder but nobody may write to it, so no new entry can be
    // made there.
    fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
    const std::string target = (ro / "GD").string();
    // Starts as true so that the test can pass only if the write itself reported failure.
    bool wrote = true;
    if (::geteuid() != 0) {
        wrote = FileUtils::getInstance()->writeStringToFile("new", target);
    } else {
        // Dropping the user id cannot be undone in this process and would affect later tests, so
        // it is done in a child.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group goes first, because after setuid the process no longer has the right to
            // change it. The child leaves through _exit so that it does not run the parent's exit
            // handlers or flush copied output buffers. Its codes are 2 for a failed drop, 1 for a
            // write that succeeded and 0 for one that was refused.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            ::_exit(FileUtils::getInstance()->writeStringToFile("new", target) ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, so this must hold before the code is read.
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "could not drop to nobody";
        wrote = WEXITSTATUS(status) == 1;
    }
    // Teardown restores rights only on the top folder. Without this, an ordinary user could not
    // delete the file inside "ro".
    fs::permissions(ro, fs::perms::owner_all);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(readFile(ro / "GD"), "old");
    EXPECT_EQ(listDir(ro), std::vector<std::string>{"GD"});
}

// A write that fails half-way (the file-size limit stands in for a full disk; it binds root
// too) removes the temporary and leaves the old file as it was.
TEST_F(FilesTest, AtomicWriteThatFailsMidwayKeepsTheOldFile) {
    const fs::path target = dir_ / "GD";
    writeFile(target, "old");
    // By default SIGXFSZ ends the process. With it ignored, a write past the limit fails with an
    // error that the code under test can handle.
    struct sigaction ignore {
    }, oldAction{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &oldAction);
    rlimit oldLimit{};
    ::getrlimit(RLIMIT_FSIZE, &oldLimit);
    rlimit small = oldLimit;
    // Only the soft limit is lowered, so it can be raised again without special rights. The 100000
    // bytes written below go well past 1024, so the failure comes after the write has begun.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so that the limit and signal handling are restored
    // before the test framework reports anything. Its own output could be a file under the same
    // limit.
    const bool ok =
        FileUtils::getInstance()->writeStringToFile(std::string(100000, 'n'), target.string());
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    ::sigaction(SIGXFSZ, &oldAction, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(listDir(dir_), std::vector<std::string>{"GD"});
    EXPECT_EQ(logCount("FILES"), 1);
}

TEST_F(FilesTest, AtomicWriteKeepsTheOldPermissions) {
    const fs::path target = dir_ / "GD";
    writeFile(target, "old");
    // Owner-only access is set explicitly so that the expected mode does not depend on the umask.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("new", target.string()));
    // The mask keeps just the nine read, write and execute bits for the comparison.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

} // namespace
} // namespace orbtest

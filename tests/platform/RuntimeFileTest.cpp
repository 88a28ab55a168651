// The runtime folder and its files hold what a program stages so that a kill does not lose it:
// only a folder and files of the user's alone, in memory, are ever used, and a file is held by
// one open at a time.
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/File.h"
#include "platform/core/RuntimeFile.h"
#include "tests/platform/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A folder inside the test process's runtime folder (which the test main makes in memory).
class RuntimeFolderTest : public ::testing::Test {
protected:
    RuntimeFolderTest() : m_base(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "") {}
    void SetUp() override {
        // A machine without a memory folder (no /dev/shm) has no runtime folder to test.
        struct statfs s;
        if (m_base.empty() || statfs(m_base.c_str(), &s) != 0 || (s.f_type != TMPFS_MAGIC && s.f_type != RAMFS_MAGIC))
            GTEST_SKIP() << "no runtime folder in memory";
    }
    // A fresh folder of the mode, named for the test.
    std::string Folder(const std::string& name, mode_t mode) {
        const std::string dir = m_base + "/" + name;
        fs::remove_all(dir);
        mkdir(dir.c_str(), mode);
        chmod(dir.c_str(), mode);
        return dir;
    }
    std::string m_base;
};

TEST_F(RuntimeFolderTest, IsTheUsersOwnInMemoryOrNone) {
    TempDir onDisk;
    chmod(onDisk.path().c_str(), 0700);
    const std::string good = Folder("good", 0700);
    struct Case {
        const char* what;
        std::function<std::string()> make;  // the XDG_RUNTIME_DIR to try
        bool bUsed;
    };
    const Case cases[] = {
        { "a private folder in memory", [&] { return good; }, true },
        { "a folder others may read", [&] { return Folder("open", 0755); }, false },
        { "a link to a private folder",
          [&] {
              const std::string link = m_base + "/link";
              fs::remove_all(link);
              fs::create_directory_symlink(good, link);
              return link;
          },
          false },
        { "a private folder on the disk", [&] { return onDisk.path().string(); }, false },
        { "its own folder a link to elsewhere",
          [&] {
              const std::string dir = Folder("hijacked", 0700);
              fs::create_directory_symlink(Folder("elsewhere", 0700), dir + "/lirano");
              return dir;
          },
          false },
        { "a relative path", [] { return std::string("run"); }, false },
    };
    for (const Case& c : cases) {
        const std::string xdg = c.make();
        setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
        const std::string folder = CRuntimeFile::Folder();
        if (c.bUsed) {
            EXPECT_EQ(folder, xdg + "/lirano") << c.what;
            struct stat st;
            ASSERT_EQ(lstat(folder.c_str(), &st), 0) << c.what;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
        } else {
            // Another folder, or none: never one inside what was refused.
            EXPECT_NE(folder.rfind(xdg, 0), 0u) << c.what << ": " << folder;
        }
    }
}

TEST_F(RuntimeFolderTest, AFileKeepsWhatWasStoredAndIsHeldByOneOpenAtATime) {
    setenv("XDG_RUNTIME_DIR", Folder("files", 0700).c_str(), 1);
    CRuntimeFile file;
    ASSERT_TRUE(file.Open("staging", 8192));
    EXPECT_EQ(file.Size(), 8192u);
    EXPECT_TRUE(file.Store(100, "entry", 5));
    EXPECT_FALSE(file.Store(8190, "entry", 5));  // past its end
    CRuntimeFile second;
    EXPECT_FALSE(second.Open("staging", 8192));  // another program's, or another record's of this one
    std::string bytes;
    ASSERT_TRUE(CRuntimeFile::Read("staging", bytes));  // read while held, as the loading does
    EXPECT_EQ(bytes.substr(100, 5), "entry");
    file.Close();
    // What a killed program stored is there for the next open, at its size, never cut short.
    ASSERT_TRUE(second.Open("staging", 4096));
    EXPECT_EQ(second.Size(), 8192u);
    EXPECT_EQ(std::memcmp(second.Data() + 100, "entry", 5), 0);
    EXPECT_FALSE(second.Open("../staging", 4096));
    EXPECT_TRUE(CRuntimeFile::Remove("staging"));
    EXPECT_FALSE(CRuntimeFile::Read("staging", bytes));
}

TEST_F(RuntimeFolderTest, RefusesAFileThatIsNotTheUsersAlone) {
    const std::string dir = Folder("refused", 0700);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    const std::string folder = CRuntimeFile::Folder();
    ASSERT_EQ(folder, dir + "/lirano");
    // Another private file of the user's, in memory too, so that a second name can be made for it.
    const std::string target = Folder("targets", 0700) + "/target";
    TempDir::Write(target, std::string(4096, 'x'));
    chmod(target.c_str(), 0600);
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        { "a link", [&](const std::string& path) { fs::create_symlink(target, path); } },
        {
            "a file others may read",
            [](const std::string& path) {
                TempDir::Write(path, std::string(4096, 'x'));
                chmod(path.c_str(), 0644);
            },
        },
        { "a second name of a file", [&](const std::string& path) { fs::create_hard_link(target, path); } },
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/planted";
        fs::remove(path);
        c.make(path);
        CRuntimeFile file;
        EXPECT_FALSE(file.Open("planted", 4096)) << c.what;
        std::string bytes;
        EXPECT_FALSE(CRuntimeFile::Read("planted", bytes)) << c.what;
    }
    EXPECT_EQ(TempDir::Read(target), std::string(4096, 'x'));
}

}  // namespace

// Named file mappings: memory shared through one name inside the process, a file nobody else
// can open, views that outlive their handle, and the failures a caller sees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/core/FileMapping.h"
#include "platform/core/LastError.h"
#include "tests/platform/TempDir.h"

namespace {

// Points the configuration folder at a temporary one for each test, so that a file left behind by
// a mapping can be counted, and puts the variable back afterwards.
class FileMappingTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        m_oldConfig = old ? old : "";
        // Kept apart from the text, because an unset variable and an empty one both save as "" but
        // are restored differently.
        m_hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1);
    }
    void TearDown() override {
        if (m_hadConfig) setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }
    // Looks through all subfolders and counts regular files only, so folders made on the way do
    // not matter.
    size_t FilesLeft() const {
        size_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(m_dir.path()))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

    TempDir m_dir;
    std::string m_oldConfig;
    bool m_hadConfig { false };
};

TEST_F(FileMappingTest, OneNameIsOneMemoryAndNoFileStaysBehind) {
    // INVALID_HANDLE_VALUE asks for memory without a file of the caller's. The size comes as a
    // high and a low half, here 0 and 515000.
    HANDLE a = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 515000, "NewsTitleMMF");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(FilesLeft(), 0u);  // unlinked as soon as it was open
    // A length of 0 maps everything from the offset to the end, so index 514999 is the last valid
    // byte.
    auto* p = static_cast<char*>(MapViewOfFile(a, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[514999], 0);  // new memory is zero, and all of it is there
    std::strcpy(p, "行情");

    HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 515000, "NewsTitleMMF");
    ASSERT_NE(b, nullptr);
    // The call succeeds all the same: the error code is how a caller learns that the memory
    // existed already and must not be set up again. The second handle is a different one and needs
    // its own close.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    EXPECT_NE(b, a);
    auto* q = static_cast<char*>(MapViewOfFile(b, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "行情");

    // The view lives on after its handles are closed.
    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
    EXPECT_STREQ(p, "行情");
    EXPECT_TRUE(UnmapViewOfFile(p));
    EXPECT_TRUE(UnmapViewOfFile(q));
}

TEST_F(FileMappingTest, UnnamedMappingsAreSeparate) {
    HANDLE a = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    HANDLE b = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    auto* p = static_cast<char*>(MapViewOfFile(a, FILE_MAP_WRITE, 0, 0, 0));
    auto* q = static_cast<char*>(MapViewOfFile(b, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(p && q);
    p[0] = 'x';
    // The write through p must not show up here, as there is no name to join the two.
    EXPECT_EQ(q[0], 0);
    UnmapViewOfFile(p);
    UnmapViewOfFile(q);
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(FileMappingTest, WrongUsesFailWithTheirErrors) {
    EXPECT_EQ(CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, "zero"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // A null file handle is refused; only INVALID_HANDLE_VALUE means that no file is wanted.
    EXPECT_EQ(CreateFileMapping(nullptr, nullptr, PAGE_READWRITE, 0, 10, "file"), nullptr);

    HANDLE ro = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 100, nullptr);
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_WRITE, 0, 0, 0), nullptr);      // a read-only mapping
    EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_READ, 0, 0, 101), nullptr);     // past its end
    EXPECT_TRUE(CloseHandle(ro));
    // The first close ended the handle, so closing it again fails, and so does mapping through it
    // below.
    EXPECT_FALSE(CloseHandle(ro));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_EQ(MapViewOfFile(ro, FILE_MAP_READ, 0, 0, 0), nullptr);
    int local = 0;
    // Only an address that came from MapViewOfFile can be unmapped.
    EXPECT_FALSE(UnmapViewOfFile(&local));
}

}  // namespace

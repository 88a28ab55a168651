/*
 * Drives the registry calls through creating, writing, closing and reopening keys, and checks the
 * result codes as closely as the data. The fixture points the configuration folder at a temporary
 * one before each test, so the tests start without keys and leave the user's own registry file
 * alone. Values are read back through a newly opened handle, often with the name in another case,
 * which shows that they outlive the handle that wrote them. The last test looks at the file behind
 * the calls: its place, its permissions and that nothing lies beside it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Registry.h"
#include "tests/platform/TempDir.h"

namespace fs = std::filesystem;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_CONFIG_HOME", m_dir.path().c_str(), 1); }
    // Runs before m_dir is destroyed, so the variable doesn't outlast the folder it names.
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    TempDir m_dir;
};

TEST_F(RegistryTest, MachineIdRoundTrip) {
    HKEY key = nullptr;
    // Opening never creates: the key is missing and has to be made below.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\DispFont", 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);

    HKEY parent = nullptr;
    DWORD disposition = 0;
    // One call makes the whole path, and the disposition speaks of its last part.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows", 0, nullptr, REG_OPTION_NON_VOLATILE,
                             KEY_ALL_ACCESS, nullptr, &parent, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    // Made relative to the parent's handle, yet found further down by its full path from the hive.
    ASSERT_EQ(RegCreateKeyEx(parent, "DispFont", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_CREATED_NEW_KEY);
    // Nine bytes: eight digits and the closing NUL, which counts as part of the stored data.
    EXPECT_EQ(RegSetValueEx(key, "Id", 0, REG_SZ, (const BYTE*)"12345678", 9), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
    // RegCloseKey leaves the variable as it was, so this passes a handle that is already closed.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Another open, another spelling of the path and the name.
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "software\\MICROSOFT\\windows\\dispfont", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    BYTE data[16] = {};
    DWORD type = 0, size = 4;
    // Four bytes are too few for nine, so the call fails but writes the needed size back into
    // size.
    EXPECT_EQ(RegQueryValueEx(key, "ID", nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 9u);
    // size is both input and output, so it is set to the buffer's room again before the retry.
    size = sizeof data;
    EXPECT_EQ(RegQueryValueEx(key, "id", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    EXPECT_EQ(size, 9u);
    EXPECT_STREQ((const char*)data, "12345678");
    EXPECT_EQ(RegSetValueEx(key, "Id", 0, REG_SZ, (const BYTE*)"x", 2), ERROR_ACCESS_DENIED);  // opened for reading
    RegCloseKey(key);

    // Creating a key that exists opens it, and only the disposition tells the two apart.
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\DispFont", 0, nullptr, 0,
                             KEY_ALL_ACCESS, nullptr, &key, &disposition), ERROR_SUCCESS);
    EXPECT_EQ(disposition, (DWORD)REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);
}

TEST_F(RegistryTest, DwordBinaryAndDeletion) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Lirano", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr), ERROR_SUCCESS);
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(RegSetValueEx(key, "Count", 0, REG_DWORD, (const BYTE*)&value, 4), ERROR_SUCCESS);
    std::string blob;
    // All 256 byte values, then a tail of space, line ends and brackets: 261 bytes that a
    // line-based text file would garble unless it escaped them.
    for (int i = 0; i < 256; ++i) blob += (char)i;
    blob += " \n\r[]";
    EXPECT_EQ(RegSetValueEx(key, "Blob", 0, REG_BINARY, (const BYTE*)blob.data(), (DWORD)blob.size()), ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Lirano", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD type = 0, got = 0, size = sizeof got;
    EXPECT_EQ(RegQueryValueEx(key, "count", nullptr, &type, (BYTE*)&got, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_DWORD);
    EXPECT_EQ(got, 0xDEADBEEFu);
    size = 0;
    // A null buffer asks only for the size, which is then used to allocate the string.
    EXPECT_EQ(RegQueryValueEx(key, "Blob", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    ASSERT_EQ(size, blob.size());
    std::string back(size, '\0');
    EXPECT_EQ(RegQueryValueEx(key, "Blob", nullptr, &type, (BYTE*)back.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_BINARY);
    EXPECT_EQ(back, blob);
    EXPECT_EQ(RegDeleteValue(key, "BLOB"), ERROR_SUCCESS);
    // The value went under the other spelling just above, so a second delete finds nothing.
    EXPECT_EQ(RegDeleteValue(key, "Blob"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueEx(key, "Blob", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);

    // The two hives are kept apart.
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Lirano", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, OneFilePerUserReadableOnlyByThem) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueEx(key, "v", 0, REG_SZ, (const BYTE*)"1", 2), ERROR_SUCCESS);
    RegCloseKey(key);
    fs::path file = m_dir.path() / "lirano" / "registry";
    EXPECT_EQ(platform::RegistryFilePath(), file.string());
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // Counts what lies in the folder, so a leftover temporary or lock file would show up as a
    // second entry.
    int entries = 0;
    for (auto& e : fs::directory_iterator(m_dir.path() / "lirano")) entries += e.exists();
    EXPECT_EQ(entries, 1);
}

}  // namespace

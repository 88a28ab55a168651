// Per-user data protection: sealed for this user's key file, nothing else opens it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/core/DataProtection.h"
#include "platform/core/LastError.h"
#include "tests/platform/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Seals and opens byte strings through CryptProtectData and CryptUnprotectData, then checks the
// setting-text functions. The fixture points XDG_CONFIG_HOME at a fresh directory before each
// test, and the key file is looked for below it. The two helpers turn blobs into strings so that
// tests can compare, cut and alter sealed bytes. That variable belongs to the whole process, so
// pointing it elsewhere is how a test becomes another user.
std::string Protect(const std::string& clear, const std::string& entropy = "") {
    DATA_BLOB in { (DWORD)clear.size(), (BYTE*)clear.data() };
    DATA_BLOB ent { (DWORD)entropy.size(), (BYTE*)entropy.data() };
    DATA_BLOB out {};
    if (!CryptProtectData(&in, "pwd", entropy.empty() ? nullptr : &ent, nullptr, nullptr, 0, &out)) return "";
    std::string sealed((const char*)out.pbData, out.cbData);
    LocalFree(out.pbData);
    return sealed;
}

// Returns false with clear untouched when the call fails. Empty entropy goes in as a null pointer,
// not as a zero-length blob.
bool Unprotect(const std::string& sealed, std::string& clear, const std::string& entropy = "") {
    DATA_BLOB in { (DWORD)sealed.size(), (BYTE*)sealed.data() };
    DATA_BLOB ent { (DWORD)entropy.size(), (BYTE*)entropy.data() };
    DATA_BLOB out {};
    // Starts non-null so that the check below proves the call itself stored null, although Protect
    // passed a description.
    char* descr = (char*)1;
    if (!CryptUnprotectData(&in, &descr, entropy.empty() ? nullptr : &ent, nullptr, nullptr, 0, &out)) return false;
    EXPECT_EQ(descr, nullptr);
    clear.assign((const char*)out.pbData, out.cbData);
    LocalFree(out.pbData);
    return true;
}

}  // namespace

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override { UseUser(m_user); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    // The final 1 overwrites an existing value; without it a test could not switch users midway.
    static void UseUser(const TempDir& home) { setenv("XDG_CONFIG_HOME", home.path().c_str(), 1); }

    TempDir m_user;
};

TEST_F(DataProtectionTest, RoundTripsBytesAndHidesThem) {
    // The explicit 9 counts 2 + 1 + 2 + 4 bytes; without it the string would stop at the NUL with
    // only "pa".
    const std::string secret("pa\0ss\xC3\xDC\xC2\xEB", 9);  // a NUL and GBK bytes inside
    std::string sealed = Protect(secret);
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find("ss\xC3\xDC"), std::string::npos);
    EXPECT_NE(Protect(secret), sealed);  // a fresh nonce every time
    std::string clear;
    ASSERT_TRUE(Unprotect(sealed, clear));
    EXPECT_EQ(clear, secret);

    ASSERT_TRUE(Unprotect(Protect(""), clear));
    EXPECT_EQ(clear, "");
}

TEST_F(DataProtectionTest, KeyFileIsTheUsersAloneWithMode0600) {
    ASSERT_FALSE(Protect("x").empty());
    std::string key = platform::DataProtectionKeyPath();
    EXPECT_EQ(fs::path(key).parent_path(), m_user.path() / "lirano");
    ASSERT_TRUE(fs::exists(key));
    EXPECT_EQ(fs::file_size(key), 32u);
    EXPECT_EQ(fs::status(key).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A key file opened up by someone is taken back to 0600 and still works.
    std::string sealed = Protect("again");
    // Adds read bits to 0600, giving 0644. The next call only opens data, so opening too must
    // restore the mode.
    fs::permissions(key, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    std::string clear;
    ASSERT_TRUE(Unprotect(sealed, clear));
    EXPECT_EQ(clear, "again");
    EXPECT_EQ(fs::status(key).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DataProtectionTest, AnotherUsersKeyDoesNotOpenIt) {
    std::string sealed = Protect("secret");
    ASSERT_FALSE(sealed.empty());
    TempDir other;
    UseUser(other);
    std::string clear;
    EXPECT_FALSE(Unprotect(sealed, clear));
    // Read straight after the failure, before another call can replace the error.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_DATA);
    // Opening again under the first user shows that the key follows the variable within one
    // process.
    UseUser(m_user);
    EXPECT_TRUE(Unprotect(sealed, clear));
}

TEST_F(DataProtectionTest, ChangedDataOrOtherEntropyDoesNotOpen) {
    std::string sealed = Protect("secret", "salt");
    std::string clear;
    ASSERT_TRUE(Unprotect(sealed, clear, "salt"));
    EXPECT_FALSE(Unprotect(sealed, clear, "pepper"));
    EXPECT_FALSE(Unprotect(sealed, clear));
    // Flips one bit in the first, the eleventh and the last byte, each in a new copy so changes
    // don't add up.
    for (size_t i : { (size_t)0, (size_t)10, sealed.size() - 1 }) {
        std::string bad = sealed;
        bad[i] ^= 0x01;
        EXPECT_FALSE(Unprotect(bad, clear, "salt")) << "byte " << i;
    }
    EXPECT_FALSE(Unprotect(sealed.substr(0, sealed.size() - 1), clear, "salt"));
    EXPECT_FALSE(Unprotect("LDP1", clear));
}

TEST_F(DataProtectionTest, SettingTextCarriesAPrefixAndBase64) {
    CString stored = platform::ProtectSettingText("代理口令");
    ASSERT_TRUE(platform::IsProtectedSettingText(stored));
    EXPECT_EQ(stored.Left(4), "DP1:");
    // SpanIncluding returns the leading run of listed characters, so it equals the whole remainder
    // only if no other character occurs.
    EXPECT_EQ(stored.Mid(4).SpanIncluding("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              stored.Mid(4));
    CString clear;
    ASSERT_TRUE(platform::UnprotectSettingText(stored, clear));
    EXPECT_EQ(clear, "代理口令");

    EXPECT_EQ(platform::ProtectSettingText(""), "");
    EXPECT_FALSE(platform::UnprotectSettingText("plain old password", clear));
    EXPECT_FALSE(platform::UnprotectSettingText("DP1:not base64!", clear));
    // Well-formed base64, yet just three bytes once decoded, so it fails later than the line
    // above.
    EXPECT_FALSE(platform::UnprotectSettingText("DP1:AAAA", clear));
    // The same text counts as protected: a true answer here doesn't promise that it opens.
    EXPECT_TRUE(platform::IsProtectedSettingText("DP1:AAAA"));
}

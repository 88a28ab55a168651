#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/DataProtection.h"
#include "tests/platform/TempDir.h"

namespace {

class DataProtectionTest : public ::testing::Test {
protected:
    void SetUp() override { UseConfig(m_first); }
    void UseConfig(const TempDir& dir) { setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1); }
    TempDir m_first, m_second;
};

TEST_F(DataProtectionTest, RoundTripWithoutThePlainBytes) {
    std::string sealed, plain;
    ASSERT_TRUE(platform::ProtectData("口令123", sealed));
    EXPECT_EQ(sealed.find("123"), std::string::npos);
    ASSERT_TRUE(platform::UnprotectData(sealed, plain));
    EXPECT_EQ(plain, "口令123");

    struct stat st {};
    ASSERT_EQ(stat((m_first.path() / "lirano/protect.key").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataProtectionTest, DamagedOrForeignValuesAreRefused) {
    std::string sealed, plain;
    ASSERT_TRUE(platform::ProtectData("secret", sealed));
    std::string damaged = sealed;
    damaged.back() ^= 1;
    EXPECT_FALSE(platform::UnprotectData(damaged, plain));
    EXPECT_FALSE(platform::UnprotectData("secret", plain));
    EXPECT_FALSE(platform::UnprotectData("", plain));

    UseConfig(m_second);  // another user's key
    EXPECT_FALSE(platform::UnprotectData(sealed, plain));
}

TEST_F(DataProtectionTest, TextFormForIniValues) {
    std::string text = platform::ProtectDataToText("pwd");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos);
    std::string plain;
    ASSERT_TRUE(platform::UnprotectDataFromText(text, plain));
    EXPECT_EQ(plain, "pwd");
    EXPECT_FALSE(platform::UnprotectDataFromText("pwd", plain));
    EXPECT_FALSE(platform::UnprotectDataFromText("zz", plain));
}

}  // namespace

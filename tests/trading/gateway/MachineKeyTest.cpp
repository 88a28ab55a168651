// The machine id kept for the user, the key made from it, and the adapter lookup of the hello.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "market/FrameSettings.h"
#include "market/Utilities.h"
#include "tests/platform/TempDir.h"
#include "trading/gateway/Des.h"
#include "trading/gateway/GatewayEnvelope.h"
#include "trading/gateway/GatewayLink.h"
#include "trading/gateway/MachineKey.h"

namespace {

// Runs InitMachineKey against a temporary folder: the fixture redirects the user's config folder,
// the trade INI and the log there, so each test starts without a stored id and can spoil one of
// the inputs before the call. The environment variable and the gateway key belong to the whole
// process, which is why TearDown clears both. The adapter and address tests further down need none
// of this and pass their input directly.
class MachineKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseConfigFolder(dir / "config");
        TempDir::Write(dir / "LrTrade.ini", "[System]\r\nGatewayKey=Tq3#Lw8z\r\n");
        g_TradeIniPath = (dir / "LrTrade.ini").c_str();
        g_LogPath = (dir / "log.txt").c_str();
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        SetGatewayKey("");
    }
    void UseConfigFolder(const std::string& path) { setenv("XDG_CONFIG_HOME", path.c_str(), 1); }
    std::string IdFile() const { return dir / "config/lirano/machine-id"; }

    TempDir dir;
};

TEST_F(MachineKeyTest, AMissingIdIsMadeKeptPrivateAndFoundAgain) {
    ASSERT_TRUE(InitMachineKey());
    std::string first = g_MachineId;
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first.find_first_not_of("0123456789"), std::string::npos);
    // The file holds the eight digits and nothing else, not even a line end.
    EXPECT_EQ(TempDir::Read(IdFile()), first);
    struct stat st {};
    ASSERT_EQ(stat(IdFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    BYTE expected[8];
    DesEncipherBlock((const BYTE*)"Tq3#Lw8z", first.c_str(), expected);
    // Compared with an explicit length of 8, since enciphered bytes may include a zero that would
    // end a C string early.
    EXPECT_EQ(std::string((const char*)g_MachineKey, 8), std::string((const char*)expected, 8));

    // With the id in memory emptied, the second call can match the first only by reading the file.
    g_MachineId[0] = 0;
    ASSERT_TRUE(InitMachineKey());
    EXPECT_EQ(std::string(g_MachineId), first);
    EXPECT_FALSE(g_DesktopDir.IsEmpty());
    EXPECT_FALSE(g_ProgramsDir.IsEmpty());
}

TEST_F(MachineKeyTest, AnIdFileThatHoldsNoIdIsReplaced) {
    std::filesystem::create_directories(dir.path() / "config/lirano");
    // Eight characters long, so the length alone would pass; the letters are what disqualify it.
    TempDir::Write(IdFile(), "12ab5678");
    ASSERT_TRUE(InitMachineKey());
    EXPECT_NE(std::string(g_MachineId), "12ab5678");
    EXPECT_EQ(TempDir::Read(IdFile()), std::string(g_MachineId));
}

TEST_F(MachineKeyTest, AnIdThatCannotBeStoredServesThisRunAndIsReported) {
    // No folder can be created below a plain file, whatever rights the user running the test has.
    // The call then returns false but still leaves a usable id of eight characters.
    TempDir::Write(dir / "blocked", "a file where the folder should be");
    UseConfigFolder(dir / "blocked");
    EXPECT_FALSE(InitMachineKey());
    EXPECT_EQ(std::string(g_MachineId).size(), 8u);
    EXPECT_NE(TempDir::Read(dir / "log.txt").find("Machine id not stored"), std::string::npos);
}

TEST_F(MachineKeyTest, AMissingGatewayKeyIsReported) {
    TempDir::Write(dir / "LrTrade.ini", "[System]\r\nOnekeyHot=123479\r\n");
    EXPECT_FALSE(InitMachineKey());
    EXPECT_EQ(g_GatewayKey[0], 0);
    EXPECT_NE(TempDir::Read(dir / "log.txt").find("GatewayKey"), std::string::npos);
}

TEST(AdapterMacTest, TheFirstAdapterHoldingTheAddressGivesItsHardwareAddress) {
    std::vector<platform::NetworkAdapter> adapters {
        { "eth0", { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E }, { "10.0.0.5" } },
        { "eth1", { 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5 }, { "172.16.0.9", "192.168.1.10" } },
        { "tun0", {}, { "10.8.0.2" } },
    };
    char mac[40];
    EXPECT_EQ(FindAdapterMac(adapters, "192.168.1.10", mac), 0);
    EXPECT_STREQ(mac, "A0B1C2D3E4F5");
    EXPECT_EQ(FindAdapterMac(adapters, "192.168.1.1", mac), -1);  // exact text only
    EXPECT_STREQ(mac, " ");
    // An adapter does hold this address, but it has no hardware address, which counts as not
    // found.
    EXPECT_EQ(FindAdapterMac(adapters, "10.8.0.2", mac), -1);
    EXPECT_STREQ(mac, " ");
    EXPECT_EQ(GetAdapterMacForIp("203.0.113.77", mac), -1);  // a documentation address no adapter holds
    EXPECT_STREQ(mac, " ");
}

struct IpHexCase { const char* dotted; const char* hex; bool ok; };
class IpHexTest : public ::testing::TestWithParam<IpHexCase> {};

TEST_P(IpHexTest, FourDecimalNumbersBecomeEightHexDigits) {
    char out[16];
    EXPECT_EQ(FormatIpHex(GetParam().dotted, out), GetParam().ok);
    // The buffer starts uninitialised, so the refused addresses also prove that an empty string is
    // written on failure.
    EXPECT_STREQ(out, GetParam().hex);
}
// Each number becomes two digits: 192, 168, 1, 10 give C0, A8, 01, 0A. Refused are too few
// numbers, one above 255 and a host name.
INSTANTIATE_TEST_SUITE_P(Addresses, IpHexTest, ::testing::Values(
    IpHexCase{"192.168.1.10", "C0A8010A", true},
    IpHexCase{"127.0.0.1", "7F000001", true},
    IpHexCase{"255.255.255.255", "FFFFFFFF", true},
    IpHexCase{"10.1", "", false},
    IpHexCase{"256.0.0.1", "", false},
    IpHexCase{"gateway.example", "", false}));

}  // namespace

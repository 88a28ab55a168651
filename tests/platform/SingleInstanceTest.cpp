#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/core/EventLoop.h"
#include "platform/net/SingleInstance.h"

TEST(SingleInstanceTest, SecondProcessHandsOverToTheFirst) {
    std::string name = "single-instance-test-" + std::to_string(getpid());
    int activations = 0;
    ASSERT_TRUE(platform::ClaimSingleInstance(name.c_str(), [&] { ++activations; }));

    pid_t child = fork();
    if (child == 0) {
        // A second process of the same user: it must learn that another instance runs.
        bool claimed = platform::ClaimSingleInstance(name.c_str(), nullptr);
        _exit(claimed ? 1 : 0);
    }
    bool done = platform::PumpUntil([&] { return activations == 1; }, 5000);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(done);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // Another name is another instance.
    EXPECT_TRUE(platform::ClaimSingleInstance((name + "-other").c_str(), nullptr));

    // This process claims its name again (a second application object of it): the claim stands
    // and the later requests run the new callback.
    int later = 0;
    ASSERT_TRUE(platform::ClaimSingleInstance(name.c_str(), [&] { ++later; }));
    child = fork();
    if (child == 0) _exit(platform::ClaimSingleInstance(name.c_str(), nullptr) ? 1 : 0);
    done = platform::PumpUntil([&] { return later == 1; }, 5000);
    waitpid(child, &status, 0);
    EXPECT_TRUE(done);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(activations, 1);
    ASSERT_TRUE(platform::ClaimSingleInstance(name.c_str(), nullptr));  // no callback left to a finished test
}

#include <gtest/gtest.h>

#include "framework/Requesters.h"

namespace {

class Requester : public CObject {};

TEST(RequestersTest, IdsNameLiveRequestersOnly) {
    Requester a, b;
    const DWORD idA = RegisterRequester(&a);
    const DWORD idB = RegisterRequester(&b);
    EXPECT_NE(idA, 0u);
    EXPECT_NE(idA, idB);
    EXPECT_EQ(FindRequester(idA), &a);
    EXPECT_EQ(FindRequester(idB), &b);
    RevokeRequester(idA);
    EXPECT_EQ(FindRequester(idA), nullptr);  // a reply for it is dropped
    EXPECT_EQ(FindRequester(0), nullptr);
    const DWORD idC = RegisterRequester(&a);
    EXPECT_NE(idC, idA);  // a gone requester's id is not handed out again
    RevokeRequester(idB);
    RevokeRequester(idC);
}

}  // namespace

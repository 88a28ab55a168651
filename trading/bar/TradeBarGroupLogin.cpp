// The group login: its thread reads the group file and hands each account it uses to the GUI
// thread, which keeps the account table and the sessions on one thread.
#include <cstring>
#include <memory>
#include <thread>

#include "market/AppMessages.h"
#include "market/FrameGlobals.h"
#include "market/FrameSettings.h"
#include "platform/core/Clock.h"
#include "trading/bar/TradeBar.h"
#include "trading/book/TradeEvents.h"
#include "trading/book/TradeGlobals.h"
#include "trading/book/TradeLoginIni.h"
#include "trading/ctp/CtpText.h"
#include "trading/gateway/AccountGroupFile.h"
#include "trading/gateway/MachineKey.h"

GroupMemberBlock::~GroupMemberBlock() { WipeBytes(line.password, sizeof line.password); }

void GroupLoginBlock::Clear() {
    pBar = nullptr;
    std::memset(accountId, 0, sizeof accountId);
    WipeBytes(password, sizeof password);
    group = 0;
    result = 0;
}

void GroupLoginThread(GroupLoginBlock* pBlock) {
    pBlock->busy = 2;
    if (pBlock->pBar) pBlock->pBar->GroupLogin(pBlock);
    pBlock->busy = 0;
}

void CTradeBar::StartGroupLogin() {
    // The login before this one has ended (busy is 0 only at its thread's end): its thread is
    // joined at once.
    if (m_thGroupLogin.joinable()) m_thGroupLogin.join();
    m_evGroupLoginStop.ResetEvent();
    m_thGroupLogin = std::thread(GroupLoginThread, &g_GroupLogin);
}

void CTradeBar::StopGroupLogin() {
    if (!m_thGroupLogin.joinable()) return;
    m_evGroupLoginStop.SetEvent();
    m_thGroupLogin.join();
}

void CTradeBar::GroupLogin(GroupLoginBlock* pBlock) {
    char typedId[18] = {};
    char typedPassword[17] = {};
    std::memcpy(typedId, pBlock->accountId, sizeof typedId - 1);
    std::memcpy(typedPassword, pBlock->password, sizeof pBlock->password);
    WipeBytes(pBlock->password, sizeof pBlock->password);
    int nUsed = 0;
    // 1.
    std::string body;
    if (ReadGroupFile(GroupFilePath(pBlock->group), g_MachineKey, body)) {
        std::vector<GroupLine> lines = ParseGroupBody(body);
        WipeBytes(body.data(), body.size());
        // The typed account is found by its id: another login may have appended after it.
        int nTypedServer = -1;
        {
            CSingleLock lock(&m_mtxAccounts, TRUE);
            for (int i = m_arAccounts.GetSize() - 1; i >= 0; --i) {
                const AccountRecord& r = m_arAccounts[i];
                if (!r.pCtpSession && !r.pGatewayLink && std::strncmp(r.accountId, typedId, sizeof r.accountId) == 0) {
                    nTypedServer = r.serverIndex;
                    break;
                }
            }
        }
        // 2., 3.
        std::vector<GroupLine> used;
        if (nTypedServer >= 0) used = SelectGroupMembers(lines, typedId, typedPassword, nTypedServer);
        for (size_t i = 0; i < used.size(); ++i) {
            auto pMember = std::make_unique<GroupMemberBlock>();
            pMember->line = used[i];
            pMember->group = pBlock->group;
            pMember->bFirst = i == 0;
            std::memcpy(pMember->typedId, typedId, sizeof typedId);
            WipeBytes(used[i].password, sizeof used[i].password);
            PostToBar(WM_TRADE_EVENT, TRADE_EVENT_GROUP_MEMBER, (LPARAM)pMember.release());
            ++nUsed;
            // f. The bar closing ends the pause and the login.
            if (i + 1 < used.size() && m_evGroupLoginStop.Lock((DWORD)g_BatchLoginSleep)) break;
        }
        for (GroupLine& l : used) WipeBytes(l.password, sizeof l.password);
        for (GroupLine& l : lines) WipeBytes(l.password, sizeof l.password);
    }
    WipeBytes(typedPassword, sizeof typedPassword);
    // 5.
    pBlock->result = nUsed;
    PostToBar(WM_TRADE_EVENT, TRADE_EVENT_GROUP_LOGIN_DONE, 0);
}

void CTradeBar::OnGroupMember(GroupMemberBlock* pBlock) {
    std::unique_ptr<GroupMemberBlock> member(pBlock);
    if (!member) return;
    const GroupLine& l = member->line;
    CSingleLock lock(&m_mtxAccounts, TRUE);
    AccountRecord* r = nullptr;
    if (member->bFirst) {
        // c. The typed account's record takes the file's name, codes and weight.
        for (int i = m_arAccounts.GetSize() - 1; i >= 0 && !r; --i) {
            AccountRecord& a = m_arAccounts[i];
            if (!a.pCtpSession && !a.pGatewayLink && std::strncmp(a.accountId, member->typedId, sizeof a.accountId) == 0) r = &a;
        }
        if (!r) return;
    } else {
        // d. An account logged in already keeps its one session.
        for (const AccountRecord& a : m_arAccounts)
            if (a.brokerIndex == l.brokerIndex && std::strncmp(a.accountId, l.accountId, sizeof a.accountId) == 0) return;
        const int i = AddAccount();
        r = &m_arAccounts[i];
        r->loginTime = (uint32_t)g_CurTimeT;
        r->brokerIndex = (BYTE)l.brokerIndex;
        r->brokerFlags = l.brokerIndex < g_BrokerTable.GetSize() ? g_BrokerTable[l.brokerIndex].flags : 0;
        std::memcpy(r->accountId, l.accountId, sizeof r->accountId);
        std::memcpy(r->password, l.password, sizeof r->password);
        r->accountSlot = (WORD)i;
        r->accountKey = (int16_t)l.accountKey;
        r->serverIndex = (int16_t)l.serverIndex;
    }
    std::memcpy(r->shortName, l.shortName, sizeof r->shortName);
    for (int b = 0; b < 8; ++b) r->exchangeCodes[b] = (BYTE)(l.exchangeCodes >> (8 * b));
    r->weight = l.weight;
    r->groupNumber = member->group;
    // e.
    CreateSession(r);
}

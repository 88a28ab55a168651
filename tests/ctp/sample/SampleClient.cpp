// A small CTP client written only against the published interface (the three headers of ctp/),
// as any broker customer would write one: it logs in, confirms the settlement, buys at the
// upper price limit (so it fills at the market) and reads its position back. The build links
// it against whichever thosttraderapi_se it is given; it needs nothing else of this program.
//
//   ctp_sample_client --front tcp://127.0.0.1:17711 [--broker 9999] [--user 10001] [--password 123456]
//                     [--appid ID --authcode CODE] [--instrument ID] [--flow FOLDER/]
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "ThostFtdcTraderApi.h"

namespace {

// An empty authCode skips authentication, and an empty instrument lets the client take the first
// future the front lists.
struct Options {
    std::string front = "tcp://127.0.0.1:17711", broker = "9999", user = "10001", password = "123456";
    std::string appId, authCode, instrument, flow;
};

// Text into a fixed field, cut to fit, the rest zero.
template <size_t N>
void Put(char (&field)[N], const std::string& text) {
    // At most N - 1 characters are copied, so the memset below has at least one byte to clear and
    // the field stays terminated. For a field of 3, "12345" becomes "12" and a zero.
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// Runs the session as a chain in which each successful answer sends the next request:
// authentication if wanted, login, settlement, instrument, market, order, trade, position. The
// main thread meanwhile sits in Wait. Only m_finished and m_ok pass between the two sides, under
// m_lock; the other state is used by the callbacks alone once the API runs. A step that fails must
// reach Finish, or Wait sits out its full time.
class SampleSpi : public CThostFtdcTraderSpi {
public:
    // The options are copied, but the API is only borrowed: main creates and releases it.
    SampleSpi(CThostFtdcTraderApi* api, const Options& o) : m_api(api), m_o(o) {}
    virtual ~SampleSpi() {}

    // Waits for the end; true when the position came back.
    bool Wait(int seconds) {
        // The predicate covers a Finish that came before the wait began as well as spurious
        // wake-ups. On a timeout it is still false, so the result is false whatever m_ok holds.
        // The lock is still held when m_ok is read.
        std::unique_lock<std::mutex> lock(m_lock);
        return m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; }) && m_ok;
    }

    // Login is sent from here only when there is no authentication code; otherwise it has to wait
    // for the answer to the authentication.
    void OnFrontConnected() override {
        std::printf("front connected\n");
        if (m_o.authCode.empty()) return Login();
        CThostFtdcReqAuthenticateField r {};
        Put(r.BrokerID, m_o.broker);
        Put(r.UserID, m_o.user);
        Put(r.AppID, m_o.appId);
        Put(r.AuthCode, m_o.authCode);
        m_api->ReqAuthenticate(&r, ++m_id);
    }
    // A lost connection is reported but does not end the run; the time limit in Wait does that if
    // nothing more arrives.
    void OnFrontDisconnected(int nReason) override { std::printf("front disconnected 0x%x\n", nReason); }
    void OnRspAuthenticate(CThostFtdcRspAuthenticateField*, CThostFtdcRspInfoField* info, int, bool) override {
        if (Failed("authentication", info)) return;
        Login();
    }
    void OnRspUserLogin(CThostFtdcRspUserLoginField* login, CThostFtdcRspInfoField* info, int, bool) override {
        if (Failed("login", info)) return;
        // The trading day is asked for only after the login has succeeded, as the API takes it
        // from the login.
        std::printf("logged in: trading day %s, front %d, session %d\n", m_api->GetTradingDay(), login->FrontID, login->SessionID);
        CThostFtdcSettlementInfoConfirmField r {};
        Put(r.BrokerID, m_o.broker);
        Put(r.InvestorID, m_o.user);
        m_api->ReqSettlementInfoConfirm(&r, ++m_id);
    }
    void OnRspSettlementInfoConfirm(CThostFtdcSettlementInfoConfirmField*, CThostFtdcRspInfoField* info, int, bool) override {
        if (Failed("settlement confirmation", info)) return;
        CThostFtdcQryInstrumentField q {};
        Put(q.InstrumentID, m_o.instrument);
        // The lambda holds q by reference, which works because Query calls it before returning and
        // doesn't keep it. Raising m_id inside the lambda gives each retry its own request id.
        Query([&] { return m_api->ReqQryInstrument(&q, ++m_id); });
    }
    void OnRspQryInstrument(CThostFtdcInstrumentField* in, CThostFtdcRspInfoField* info, int, bool last) override {
        if (Failed("instrument query", info)) return;
        // The first future wins and later records leave it alone. An instrument given on the
        // command line already fills m_instrument, so no record replaces it. The record may be
        // null when the query found nothing.
        if (in && m_instrument.empty() && in->ProductClass == THOST_FTDC_PC_Futures) m_instrument = in->InstrumentID;
        // The next query waits for the final record, so that this one is complete before another
        // is sent.
        if (!last) return;
        if (m_instrument.empty()) return Finish(false, "no instrument");
        CThostFtdcQryDepthMarketDataField q {};
        Put(q.InstrumentID, m_instrument);
        Query([&] { return m_api->ReqQryDepthMarketData(&q, ++m_id); });
    }
    void OnRspQryDepthMarketData(CThostFtdcDepthMarketDataField* md, CThostFtdcRspInfoField* info, int, bool last) override {
        // Earlier records are skipped; only the last one leads to an order, so a reply of several
        // records still buys once.
        if (Failed("market query", info) || !last) return;
        if (!md) return Finish(false, "no market");
        std::printf("%s last %.4f, limits %.4f - %.4f\n", m_instrument.c_str(), md->LastPrice, md->LowerLimitPrice, md->UpperLimitPrice);
        CThostFtdcInputOrderField o {};
        Put(o.BrokerID, m_o.broker);
        Put(o.InvestorID, m_o.user);
        Put(o.UserID, m_o.user);
        Put(o.InstrumentID, m_instrument);
        Put(o.OrderRef, "1");
        o.OrderPriceType = THOST_FTDC_OPT_LimitPrice;
        o.Direction = THOST_FTDC_D_Buy;
        // The offset and hedge flags are character arrays with one place per leg; a plain futures
        // order fills only the first.
        o.CombOffsetFlag[0] = THOST_FTDC_OF_Open;
        o.CombHedgeFlag[0] = THOST_FTDC_HF_Speculation;
        o.LimitPrice = md->UpperLimitPrice;
        o.VolumeTotalOriginal = 1;
        o.TimeCondition = THOST_FTDC_TC_GFD;
        o.VolumeCondition = THOST_FTDC_VC_AV;
        o.MinVolume = 1;
        o.ContingentCondition = THOST_FTDC_CC_Immediately;
        o.ForceCloseReason = THOST_FTDC_FCC_NotForceClose;
        // A non-zero result means that the request did not go out, so no answer to it would come
        // and the run has to be ended here.
        if (m_api->ReqOrderInsert(&o, ++m_id) != 0) Finish(false, "the order was not sent");
    }
    // The result of Failed is not needed: a refusal ends the run inside it, and an accepted order
    // is followed through OnRtnOrder and OnRtnTrade.
    void OnRspOrderInsert(CThostFtdcInputOrderField*, CThostFtdcRspInfoField* info, int, bool) override { Failed("order", info); }
    // Status changes are only printed. An order that does not trade therefore ends the run through
    // the timeout in Wait.
    void OnRtnOrder(CThostFtdcOrderField* o) override { std::printf("order status %c: %s\n", o->OrderStatus, o->StatusMsg); }
    // The order is for one lot and can't fill in parts, so its trade is the moment to ask for the
    // position.
    void OnRtnTrade(CThostFtdcTradeField* t) override {
        std::printf("trade %s %d at %.4f\n", t->InstrumentID, t->Volume, t->Price);
        CThostFtdcQryInvestorPositionField q {};
        Put(q.BrokerID, m_o.broker);
        Put(q.InvestorID, m_o.user);
        Put(q.InstrumentID, m_instrument);
        Query([&] { return m_api->ReqQryInvestorPosition(&q, ++m_id); });
    }
    void OnRspQryInvestorPosition(CThostFtdcInvestorPositionField* p, CThostFtdcRspInfoField* info, int, bool last) override {
        if (Failed("position query", info)) return;
        if (p) {
            std::printf("position %s %c %d lots\n", p->InstrumentID, p->PosiDirection, p->Position);
            // A position may come in several records, so long lots are added up: long records of 1
            // and 2 with a short one of 4 give 3. Without a position p is null and the sum stays
            // 0.
            m_lots += p->PosiDirection == THOST_FTDC_PD_Long ? p->Position : 0;
        }
        if (last) Finish(m_lots > 0, m_lots > 0 ? "done" : "no position");
    }
    void OnRspError(CThostFtdcRspInfoField* info, int, bool) override { Failed("request", info); }

private:
    void Login() {
        CThostFtdcReqUserLoginField r {};
        Put(r.BrokerID, m_o.broker);
        Put(r.UserID, m_o.user);
        Put(r.Password, m_o.password);
        m_api->ReqUserLogin(&r, ++m_id);
    }
    // Queries are held to one a second: a refused one is tried again a second later.
    template <class Send>
    void Query(Send send) {
        // The wait of 1.1 seconds is a little over the one-second limit. Ten refusals cost about
        // 11 seconds, which leaves room within the 30 seconds main allows. The sleep happens
        // inside the calling callback, so that callback returns only once the query is out or
        // given up.
        for (int tries = 0; tries < 10; ++tries) {
            const int result = send();
            if (result == 0) return;
            // -2 and -3 are the API's answers for too many requests waiting and too many in a
            // second, which pass with time. Another code would not, so it ends the run at once.
            if (result != -2 && result != -3) return Finish(false, "a query was not sent");
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        }
        Finish(false, "a query was refused again and again");
    }
    // Missing info counts as success, just like error 0. On an error the run is already finished
    // when this returns true, so the caller only has to return.
    bool Failed(const char* what, CThostFtdcRspInfoField* info) {
        if (!info || info->ErrorID == 0) return false;
        std::printf("%s failed: %d\n", what, info->ErrorID);
        Finish(false, what);
        return true;
    }
    // Both fields change under one lock, so Wait can't see the end without its result. Notifying
    // while the lock is held keeps Wait from returning, and main from destroying this object,
    // before notify_all is done.
    void Finish(bool ok, const char* why) {
        std::printf("%s\n", why);
        std::lock_guard<std::mutex> lock(m_lock);
        m_ok = ok;
        m_finished = true;
        m_done.notify_all();
    }

    CThostFtdcTraderApi* m_api;
    Options m_o;
    int m_id { 0 };
    // Initialised from m_o, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    std::string m_instrument { m_o.instrument };
    int m_lots { 0 };
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished { false };
    bool m_ok { false };
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Options are read as pairs of name and value. An unknown name exits with 2, apart from the 1
    // of a run that failed.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--front") o.front = value;
        else if (key == "--broker") o.broker = value;
        else if (key == "--user") o.user = value;
        else if (key == "--password") o.password = value;
        else if (key == "--appid") o.appId = value;
        else if (key == "--authcode") o.authCode = value;
        else if (key == "--instrument") o.instrument = value;
        else if (key == "--flow") o.flow = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    std::printf("API %s\n", CThostFtdcTraderApi::GetApiVersion());
    CThostFtdcTraderApi* api = CThostFtdcTraderApi::CreateFtdcTraderApi(o.flow.c_str());
    SampleSpi spi(api, o);
    // The callbacks, the topics and the front are all set before Init, because Init starts the
    // connection and callbacks may follow at once.
    api->RegisterSpi(&spi);
    api->SubscribePrivateTopic(THOST_TERT_QUICK);
    api->SubscribePublicTopic(THOST_TERT_QUICK);
    // RegisterFront takes a non-const char pointer, so it gets a writable copy of the address.
    std::string front = o.front;
    api->RegisterFront(&front[0]);
    api->Init();
    const bool ok = spi.Wait(30);
    // Released while spi is still alive, since the API holds a pointer to it and may call it until
    // then.
    api->Release();
    return ok ? 0 : 1;
}

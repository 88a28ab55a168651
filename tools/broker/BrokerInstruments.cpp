/*
 * Builds the list of tradable instruments from the station's contracts and answers lookups and
 * price questions about them. Load must run first: it fills the list and an index by id, which
 * Find then uses. Reference prices and ticks stay integers in units of 1/divisor, as the price
 * walk has them, and become doubles when a limit or a price is asked for.
 */
#include "tools/broker/BrokerInstruments.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/station/InitialData.h"
#include "tools/station/PriceWalk.h"

namespace {

const char* ExchangeOf(BYTE market) {
    switch (market) {
    case STATION_SHFE: return "SHFE";
    case STATION_DCE: return "DCE";
    case STATION_CZCE: return "CZCE";
    case STATION_INE: return "INE";
    case STATION_GFEX: return "GFEX";
    case STATION_CFFEX: return "CFFEX";
    default: return "";
    }
}

std::string LeadingLetters(const std::string& id) {
    size_t n = 0;
    while (n < id.size() && std::isalpha((unsigned char)id[n])) ++n;
    return id.substr(0, n);
}

}  // namespace

double BrokerInstrument::UpperLimit() const {
    int32_t lower, upper;
    WalkLimits(ref, tick, lower, upper);
    return (double)upper / divisor;
}

double BrokerInstrument::LowerLimit() const {
    int32_t lower, upper;
    WalkLimits(ref, tick, lower, upper);
    return (double)lower / divisor;
}

bool BrokerInstrument::OnTick(double price) const {
    const double ticks = price * divisor / tick;
    return std::fabs(ticks - std::llround(ticks)) < 1e-6;
}

const std::vector<std::pair<std::string, std::string>>& CBrokerInstruments::Exchanges() {
    static const std::vector<std::pair<std::string, std::string>> list = {
        { "SHFE", "上海期货交易所" }, { "DCE", "大连商品交易所" }, { "CZCE", "郑州商品交易所" },
        { "CFFEX", "中国金融期货交易所" }, { "INE", "上海国际能源交易中心" }, { "GFEX", "广州期货交易所" },
    };
    return list;
}

void CBrokerInstruments::Load(const CStationInitialData& data, uint32_t nSeed, bool bAlwaysOpen) {
    m_List.clear();
    m_Index.clear();
    const auto& contracts = data.Contracts();
    const auto& products = data.Products();
    for (const StationContract& c : contracts) {
        BrokerInstrument in;
        in.id = c.instrumentId;
        in.exchange = ExchangeOf(c.market);
        // Contracts of a market without a code here are left out, so Find returns null for them.
        if (in.exchange.empty() || in.id.empty() || in.id.size() > 30) continue;
        in.divisor = 1;
        for (int i = 0; i < c.decimals; ++i) in.divisor *= 10;
        // At least 1, because OnTick divides by it.
        in.tick = std::max(1, c.tickNumerator);
        in.ref = std::max(c.refPrice, in.tick);
        in.multiplier = std::max(1, c.multiplier);
        in.expiry = c.expiryDate;
        in.walk = ContractMarketInstrument(c, nSeed, data.MadeAt(), bAlwaysOpen);
        const bool cffex = c.market == STATION_CFFEX;
        if (c.kind == 0x42) {
            in.productClass = THOST_FTDC_PC_Options;
            // An option m2609-C-3000 gets product m_o, while a CFFEX option keeps its bare
            // letters.
            in.product = LeadingLetters(in.id) + (cffex ? "" : "_o");
            in.name = in.id;
            in.strike = (double)c.strike / in.divisor;
            in.optionsType = c.put ? THOST_FTDC_CP_PutOptions : THOST_FTDC_CP_CallOptions;
            if (c.underlying >= 0 && c.underlying < (int)contracts.size()) in.underlying = contracts[(size_t)c.underlying].instrumentId;
            in.marginRatio = 0.15;  // of the premium's worth, for a seller
            in.commissionByVolume = 2.0;
        } else {
            in.productClass = c.kind == 0x44 ? THOST_FTDC_PC_Combination : THOST_FTDC_PC_Futures;
            in.product = c.product >= 0 && c.product < (int)products.size() ? products[(size_t)c.product].letters : LeadingLetters(in.id);
            in.name = c.name.empty() ? in.id : c.name;
            in.marginRatio = cffex ? 0.12 : 0.10;
            if (cffex) in.commissionByMoney = 0.000023;
            else in.commissionByVolume = 3.0;
        }
        // Stored as a position rather than a pointer, because m_List may move its elements as it
        // grows. Should an id come twice, the later one wins the index.
        m_Index[in.id] = m_List.size();
        m_List.push_back(in);
    }
}

// The pointer goes into m_List and is good until the next Load.
const BrokerInstrument* CBrokerInstruments::Find(const std::string& id) const {
    auto it = m_Index.find(id);
    return it == m_Index.end() ? nullptr : &m_List[it->second];
}

double WalkPriceAt(const BrokerInstrument& instrument, time_t t) {
    return (double)MarketPriceAt(instrument.walk, t) / instrument.divisor;
}

#pragma once
// The instruments the simulated broker trades: the station's futures, options and spreads of
// the same seed, with the exchange's codes, margin and commission rates, price limits and the
// price the station shows at a step (the shared walk).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ctp/ThostFtdcUserApiStruct.h"
#include "tools/station/PriceWalk.h"

class CStationInitialData;

struct BrokerInstrument {
    std::string id;            // "rb2610"
    std::string exchange;      // "SHFE"
    std::string product;       // "rb"
    std::string name;          // GBK
    char productClass { THOST_FTDC_PC_Futures };
    int32_t ref { 1 };         // the walk's reference and tick, in units of 1/divisor
    int32_t tick { 1 };
    int divisor { 1 };
    int multiplier { 1 };
    int32_t expiry { 0 };      // yyyymmdd
    double strike { 0 };
    char optionsType { 0 };
    std::string underlying;
    double marginRatio { 0 };  // by money, both sides
    double commissionByVolume { 0 };
    double commissionByMoney { 0 };
    MarketInstrument walk;     // where the station's market has it trade

    double Tick() const { return (double)tick / divisor; }
    double Reference() const { return (double)ref / divisor; }
    // The limits a price must stay within, as the walk does.
    double UpperLimit() const;
    double LowerLimit() const;
    bool OnTick(double price) const;
    // Closing today's lots is its own flag on these exchanges.
    bool ClosesTodayApart() const { return exchange == "SHFE" || exchange == "INE"; }
};

class CBrokerInstruments {
public:
    // The station's contracts, trading as the station's market of the seed does.
    void Load(const CStationInitialData& data, uint32_t nSeed = 0, bool bAlwaysOpen = false);
    const BrokerInstrument* Find(const std::string& id) const;
    const std::vector<BrokerInstrument>& All() const { return m_List; }
    // The exchanges in the order the interface's clients know them, with their names.
    static const std::vector<std::pair<std::string, std::string>>& Exchanges();

private:
    std::vector<BrokerInstrument> m_List;
    std::map<std::string, size_t> m_Index;
};

// The last price the station shows for the instrument at t.
double WalkPriceAt(const BrokerInstrument& instrument, time_t t);

// Review program: the settings dialogs over a fresh copy of the shipped program folder, as real
// windows for a look under a display.
// Usage: settingsdemo [color|color-light|proxy|pick|indicators|params|ticks|stats|header|trade|trade-varieties|bank|selfhedge|programs|program-edit]
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ChartDataDialogs.h"
#include "analysis/DrawToolDialogs.h"
#include "analysis/IndicatorParamDialogs.h"
#include "analysis/KLineChart.h"
#include "analysis/MultiIndicatorDialog.h"
#include "formula/FormulaIndex.h"
#include "formula/FormulaParser.h"
#include "framework/QuoteColumns.h"
#include "market/AppPaths.h"
#include "market/ColorFile.h"
#include "market/FrameSettings.h"
#include "market/InitData.h"
#include "market/Startup.h"
#include "market/SysControl.h"
#include "pages/HeaderFieldDialog.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Ini.h"
#include "resources/Resources.h"
#include "shell/ColorStyleDialog.h"
#include "shell/FrameDataFiles.h"
#include "shell/PickListDialog.h"
#include "shell/ProxyDialog.h"
#include "trading/book/TradeOptions.h"
#include "trading/ctp/CtpTraderSpi.h"
#include "trading/dialogs/BankTransferDlg.h"
#include "trading/dialogs/OptionSelfHedgeDlg.h"
#include "trading/dialogs/OrderProgramDlg.h"
#include "trading/dialogs/TradeConfigSheet.h"

namespace {

namespace fs = std::filesystem;

// The copy stops one character short of the array, so a longer name is cut and the last byte stays
// as the constructor left it.
std::unique_ptr<CTechAnalysisObj> Indicator(const char* name) {
    auto p = std::make_unique<CTechAnalysisObj>();
    std::strncpy(p->m_szName, name, sizeof p->m_szName - 1);
    return p;
}

}  // namespace

// The mode picks a single dialog, which runs modally over the same prepared folder, and the
// program ends when it closes.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "color";
    platform::EnsureApplication();
    RegisterResources();

    fs::path dir = fs::temp_directory_path() / "lirano-settingsdemo";
    // The old folder has to go first: fs::copy with only the recursive option throws on a file
    // that already exists, and settings saved by an earlier run would otherwise carry over.
    fs::remove_all(dir);
    fs::copy(fs::path(LIRANO_SOURCE_DIR) / "dist", dir, fs::copy_options::recursive);
    // The folder is passed with its closing slash, because file names are later appended to
    // g_AppDir with no separator.
    InitPathGlobals((dir.string() + "/").c_str());
    SetProfileIniPath((dir / "vmClient.INI").c_str());
    InitColorsAndFonts();
    // "color-light" differs from "color" only here. It has no branch of its own and reaches the
    // last else with this file name.
    const CString colorFile = g_AppDir + (mode == "color-light" ? "light.clr" : "default.clr");
    LoadColorFile(colorFile);
    ReadProxySettings();
    LoadQuoteColumns();

    if (mode == "proxy") {
        // These values are set after ReadProxySettings, so they replace whatever it read from the
        // copied settings.
        g_ProxyKind = 2;
        g_ProxyAddress = "proxy.example.com";
        g_ProxyPort = 1080;
        g_ProxyUser = "trader";
        CProxyDialog dlg;
        dlg.DoModal();
    } else if (mode == "pick") {
        CPickListDialog dlg;
        dlg.m_strCaption = "选择资金帐号";
        for (const char* item : {"88001234 张三 (中信期货)", "88005678 李四 (国泰君安)", "90012345 王五 (永安期货)"})
            dlg.m_Items.Add(item);
        g_PickListSelection = 1;
        dlg.DoModal();
    } else if (mode == "indicators") {
        // The pane is declared before the dialog that points to it, so it is destroyed after it.
        CChartPane pane(nullptr, nullptr, 1, CRect(0, 0, 400, 200), CRect(0, 0, 0, 0), nullptr, 0, nullptr);
        for (const char* name : {"MA", "VOL", "MACD", "KDJ"}) pane.m_Indicators.push_back(Indicator(name));
        CMultiIndicatorDialog dlg(&pane);
        dlg.DoModal();
    } else if (mode == "params") {
        // A MACD compiled on the spot, its three lines listed with their colours.
        uint32_t handle = 0;
        // The working formula is held by its handle and must stay alive until the dialog has
        // closed, so DeleteWorkingFormula comes last in this branch.
        CompiledFormula* pFormula = NewWorkingFormula(&handle);
        const struct { const char* name; float low, high, value; } params[] = {
            {"SHORT", 2, 200, 12}, {"LONG", 2, 200, 26}, {"MID", 2, 200, 9}};
        // The formula text refers to SHORT, LONG and MID by name, so the parameters are filled in
        // before it is compiled.
        for (int i = 0; i < 3; ++i) {
            FormulaParam& p = pFormula->m_Params[i];
            std::strcpy(p.name, params[i].name);
            p.minimum = params[i].low;
            p.maximum = params[i].high;
            p.current = p.defaultValue = params[i].value;
        }
        CFormulaReportTarget messages;
        CompileFormulaText(pFormula,
                           "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\nDEA:EMA(DIFF,MID);\nMACD:2*(DIFF-DEA);",
                           &messages, 30);
        pFormula->m_nVisibleLines = ' ';
        FormulaIndexRecord record {};
        std::strcpy(record.name, "MACD");
        // Colours and line numbers run in step, one entry for each of the outputs DIFF, DEA and
        // MACD. Both vectors are passed by address and must outlive the dialog.
        const std::vector<COLORREF> colours {RGB(255, 255, 255), RGB(255, 255, 0), RGB(255, 0, 255)};
        const std::vector<int> lines {0, 1, 2};
        // Only the first three values belong to parameters; the other three are zero.
        const float current[6] {12, 26, 9};
        CIndicatorParamDlg dlg(&record, pFormula, current, &colours, &lines, nullptr);
        dlg.DoModal();
        DeleteWorkingFormula(handle);
    } else if (mode == "ticks" || mode == "stats") {
        // A morning of a futures contract: trades every few seconds, day bars for the range.
        CodeItem code {};
        code.key.market = '0';
        // Six characters are copied without a terminator; whatever follows them is zero from the
        // initialisation above.
        std::memcpy(code.key.code, "rb2405", 6);
        code.index = -1;
        const time_t nine = CTime(2024, 3, 4, 9, 0, 0).GetTime();
        std::vector<ChartTick> ticks;
        std::vector<KLineBar> bars;
        int32_t price = 3650, day = 0, interest = 120000;
        for (int i = 0; i < 60; ++i) {
            ChartTick t {};
            t.time = (int32_t)(nine + i * 7);
            // The step cycles through -2, +2, +1, 0, -1, which adds up to zero. From 3650 the
            // price runs 3648, 3650, 3651, 3651, 3650 and then repeats.
            price += (i * 7919) % 5 - 2;
            t.price = price;
            t.volume = 2 + (i * 31) % 17;
            day += t.volume;
            t.dayVolume = day;
            // The change lies between -4 and 4. The first three are -4, 0 and 4, so interest goes
            // 119996, 119996, 120000 and dayOiChange reads -4, -4, 0.
            const int32_t change = (i * 13) % 9 - 4;
            interest += change;
            SetTickOiChange(t, change);
            t.openInterest = interest;
            t.dayOiChange = interest - 120000;
            t.side = i % 3 ? 'B' : 'S';
            ticks.push_back(t);
            // Ticks are seven seconds apart but bars a whole day. The second price is the highest
            // and the third the lowest: at 3648 the four are 3643, 3660, 3633 and 3651.
            bars.push_back({(int32_t)(nine + i * 86400), price - 5, price + 12, price - 15, price + 3, 1000 + i * 17,
                            interest});
        }
        if (mode == "ticks") {
            CChartDataListDlg dlg(ticks.data(), (int)ticks.size(), CHART_FLAG_OPEN_INTEREST, code, DATA_LIST_TICKS, 0,
                                  0, "螺纹2405 Tick");
            dlg.DoModal();
        } else {
            // The dialog takes the addresses of the count and of the bar pointer, so both are
            // variables that live until DoModal returns.
            KLineBar* pBars = bars.data();
            int count = (int)bars.size();
            CIntervalStatsDlg dlg(12, code, 10, 29, &count, &pBars);
            dlg.DoModal();
        }
    } else if (mode == "trade" || mode == "trade-varieties") {
        // The path must be set before ReadTradeSystemKeys is given it below.
        g_TradeIniPath = g_AppDir + "LrTrade.ini";
        LoadTradeBaseOptions();
        ReadTradeSystemKeys(g_TradeIniPath);
        ReadFutVarietyFile();
        CTradeConfigSheet sheet("Lirano交易师设置", nullptr, mode == "trade" ? 0 : 1);
        sheet.DoModal();
    } else if (mode == "bank") {
        // The vector zeroes both records, so fields not set here are empty and bUsd is 0 for the
        // first bank.
        std::vector<BankRegistrationRecord> banks(2);
        std::strcpy(banks[0].BankName, "中国工商银行");
        std::strcpy(banks[0].BankAccount, "6222020010001");
        std::strcpy(banks[1].BankName, "中国农业银行");
        std::strcpy(banks[1].BankAccount, "6228480010001");
        banks[1].bUsd = 1;
        CBankTransferDlg dlg("10001", &banks, nullptr);
        dlg.DoModal();
    } else if (mode == "selfhedge") {
        COptionSelfHedgeDlg dlg("10001", "m2609-C-3000");
        dlg.DoModal();
    } else if (mode == "programs" || mode == "program-edit") {
        // The lists are parallel: a name and its path share an index, so they are added in pairs.
        CStringArray names, paths;
        names.Add("网上交易程序1");
        paths.Add("/opt/trader/run");
        names.Add("行情转发");
        paths.Add("/opt/relay/relay");
        if (mode == "programs") {
            COrderProgramListDlg dlg(names, paths);
            dlg.DoModal();
        } else {
            COrderProgramEditDlg dlg(2, nullptr, nullptr);
            dlg.DoModal();
        }
    } else if (mode == "header") {
        CHeaderFieldDialog dlg(0);
        dlg.DoModal();
    } else {
        // "color", "color-light" and an unrecognised mode end up here, with the file that was
        // loaded above.
        CColorStyleDialog dlg(colorFile);
        dlg.DoModal();
    }
    return 0;
}

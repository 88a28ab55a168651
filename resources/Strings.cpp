// The string table of the program.
#include "platform/core/Resources.h"
#include "resources/Resources.h"

namespace {

const StringResource kStrings[] = {
    {2, "VelmorLirano"},
    {0xE000, "VelmorLirano"},
    // The status bar's panes: the texts size them.
    {59142, "20:30:30"},
    {59146, "关注1"},
    {59147, "关注2"},
    {59148, "关注3"},
    {59149, "CommHq"},
    {59150, "CommTrade"},
    // The scopes of the keyboard wizard.
    {33203, "全部"},
    {33204, "中国期货"},
    {33205, "沪深证券"},
    {33206, "非沪深券"},
    {33207, "香港股票"},
    // Prompts and tool tips of the tool bar buttons ("prompt\ntip").
    {32771, "连接到行情主站\n连接主站"},
    {32772, "断开与行情主站的连接\n断开连接"},
    {32977, "分笔成交\n分笔成交"},
    {32978, "分时走势\n分时走势"},
    {32989, "日K线图\n日K线"},
    {33185, "指标公式管理\n公式管理"},
    {32997, "多合约(套利)分析\n多合约分析"},
    {33129, "颜色设置\n颜色设置"},
    {33201, "显示或隐藏画线工具条\n画线工具"},
    {35339, "交易登录, 或交易窗口显示隐藏\n交易登录, 或交易窗口显示隐藏"},
    {35409, "关于Lirano信息\n关于"},
    {32920, "\n停止画线"},
    {32921, "\n线段"},
    {32922, "\n直线"},
    {32923, "\n射线"},
    {32924, "\n矩形"},
    {32925, "\n平行线"},
    {32926, "\n黄金分割线"},
    {32927, "\n甘氏线"},
    {32928, "\n阻速线"},
    {32929, "\n回归通道"},
    {32930, "\n圆和椭圆"},
    {32931, "\n黄金分割同心圆"},
    {32932, "\n黄金分割竖线"},
    {32933, "\n周期线"},
    {32934, "\n费波拉契"},
    {32935, "\n多段折线"},
    {32936, "\n水平线"},
    {32937, "\n竖直线"},
    {32938, "\n上涨标记"},
    {32939, "\n下跌标记"},
    {32940, "\n文字注释"},
    {32941, "\n全部删除"},
    {32942, "\n隐藏/显示"},
    {32943, "\n画线设置"},
};

}  // namespace

void RegisterStringResources() { platform::RegisterStringTable(kStrings, sizeof kStrings / sizeof kStrings[0]); }

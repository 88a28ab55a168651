/*
 * Answers HTTP GETs from a table of in-memory files, and fills that table with a signed updater
 * script and a few help pages. Start opens a loopback listener; each accepted socket becomes a
 * connection that gathers the request head, looks up its path, sends one answer and closes. Socket
 * callbacks drive all of it. A connection that ends is moved to a second list and freed at the
 * next accept, because the call that ends it is still running inside the object.
 */
#include "tools/station/UpdateFiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/core/Signature.h"

const BYTE kDemoUpdateKeySeed[32] = {0x87, 0x45, 0xe6, 0x4d, 0x5f, 0x66, 0x6f, 0xad, 0x14, 0x53, 0x94,
                                     0x65, 0x0e, 0x70, 0x45, 0x7d, 0xac, 0xaa, 0xee, 0x2c, 0x71, 0xee,
                                     0x88, 0x8b, 0x43, 0xbb, 0x59, 0x79, 0x74, 0x5c, 0x27, 0x78};

std::vector<BYTE> DemoUpdater() {
    const char text[] = "#!/bin/sh\n# The demo station's updater: nothing to install.\necho updated > updated.txt\n";
    std::vector<BYTE> body(text, text + sizeof text - 1);
    // Long enough that the download shows its progress in many reads.
    const std::string pad(1500, '#');
    // 40 lines of 1501 bytes add 60040 bytes. Each begins with '#', which the shell skips as a
    // comment, so the padding does not change what the script does.
    for (int i = 0; i < 40; ++i) {
        body.insert(body.end(), pad.begin(), pad.end());
        body.push_back('\n');
    }
    return body;
}

std::vector<BYTE> SignWithDemoKey(const std::vector<BYTE>& data) {
    BYTE publicKey[32], secretKey[64];
    std::vector<BYTE> signature(64);
    // The pair is derived from the seed on each call, so a changed seed also changes the public
    // half that the shipped setting must match.
    platform::KeyPairFromSeed(kDemoUpdateKeySeed, publicKey, secretKey);
    platform::SignDetached(data.data(), data.size(), secretKey, signature.data());
    return signature;
}

class CHttpFileServer::CListener : public CAsyncSocket {
public:
    explicit CListener(CHttpFileServer& server) : m_Server(server) {}
    void OnAccept(int) override { m_Server.Accept(); }
    CHttpFileServer& m_Server;
};

// One request per connection: read the head, answer, close.
class CHttpFileServer::CConnection : public CAsyncSocket {
public:
    explicit CConnection(CHttpFileServer& server) : m_Server(server) {}
    void OnReceive(int) override {
        char buffer[2048];
        int n = Receive(buffer, sizeof buffer);
        if (n <= 0) return;
        m_strRequest.append(buffer, (size_t)n);
        // A head may arrive in several pieces, so it is gathered until the blank line; past 16384
        // bytes the connection closes without an answer.
        if (m_strRequest.size() > 16384) return Done();
        if (m_strRequest.find("\r\n\r\n") == std::string::npos) return;
        Answer();
    }
    void OnSend(int) override { Flush(); }
    void OnClose(int) override { Done(); }

private:
    void Answer() {
        // A request other than GET leaves the path empty and so gets a 404 unless an empty path
        // was served. The path is compared whole, query string included.
        std::string path;
        if (m_strRequest.compare(0, 4, "GET ") == 0) {
            size_t end = m_strRequest.find(' ', 4);
            if (end != std::string::npos) path = m_strRequest.substr(4, end - 4);
        }
        auto it = m_Server.m_Files.find(path);
        int status = it == m_Server.m_Files.end() ? 404 : it->second.status;
        const std::vector<BYTE> empty;
        const std::vector<BYTE>& body = it == m_Server.m_Files.end() ? empty : it->second.body;
        long long length = it != m_Server.m_Files.end() && it->second.announcedLength >= 0 ? it->second.announcedLength
                                                                                           : (long long)body.size();
        const char* type = it == m_Server.m_Files.end() ? "text/plain" : it->second.contentType.c_str();
        // The content type is cut to 100 characters, which keeps the whole head within this
        // buffer.
        char head[320];
        std::snprintf(head, sizeof head, "HTTP/1.1 %d %s\r\nContent-Length: %lld\r\nContent-Type: %.100s\r\nConnection: close\r\n\r\n",
                      status, status == 200 ? "OK" : "Not Found", length, type);
        m_Out.assign(head, head + std::strlen(head));
        m_Out.insert(m_Out.end(), body.begin(), body.end());
        Flush();
    }
    void Flush() {
        while (m_nSent < m_Out.size()) {
            int n = Send(m_Out.data() + m_nSent, (int)(m_Out.size() - m_nSent));
            if (n <= 0) return;  // the rest when the socket takes it
            m_nSent += (size_t)n;
        }
        // OnSend can also call this before a request has been answered; an empty m_Out must then
        // leave the connection open.
        if (!m_Out.empty()) Done();
    }
    // A closed peer, a completed send and an oversized head all lead here, and the flag lets only
    // the first through. Finished comes last, since it hands the object to the list awaiting
    // deletion.
    void Done() {
        if (m_bDone) return;
        m_bDone = true;
        ShutDown(CAsyncSocket::both);
        Close();
        m_Server.Finished(this);
    }

    CHttpFileServer& m_Server;
    std::string m_strRequest;
    std::vector<BYTE> m_Out;
    size_t m_nSent { 0 };
    bool m_bDone { false };
};

// Defined here because the header only declares the listener and connection types, and unique_ptr
// needs them complete to delete them.
CHttpFileServer::CHttpFileServer() = default;
CHttpFileServer::~CHttpFileServer() = default;

bool CHttpFileServer::Start(UINT nPort) {
    m_pListener = std::make_unique<CListener>(*this);
    if (!m_pListener->Create(nPort, SOCK_STREAM, LIRANO_FD_ALL, "127.0.0.1") || !m_pListener->Listen()) return false;
    CString address;
    // With port 0 the system picks one; reading it back is how Port() learns the number.
    m_pListener->GetSockName(address, m_nPort);
    return true;
}

void CHttpFileServer::Accept() {
    m_Finished.clear();
    auto pConnection = std::make_unique<CConnection>(*this);
    if (!m_pListener->Accept(*pConnection)) return;
    m_Connections.push_back(std::move(pConnection));
}

// Deleted at the next connection or with the server: it is still inside its own handler.
void CHttpFileServer::Finished(CConnection* pConnection) {
    for (auto it = m_Connections.begin(); it != m_Connections.end(); ++it) {
        if (it->get() != pConnection) continue;
        // splice moves the list node itself, so the connection is not destroyed. The loop must
        // stop here because the iterator now belongs to the other list.
        m_Finished.splice(m_Finished.end(), m_Connections, it);
        return;
    }
}

namespace {

// The demo's web pages, in GBK as every text of the system.
struct DemoPage {
    const char* path;
    const char* title;
    const char* body;
};
// The bytes are served unconverted, so they must already be GBK to match the charset that
// ServeDemoPages announces.
const DemoPage kDemoPages[] = {
    {"/index.htm", "Lirano 公司网站 (演示)",
     "<p>这是演示行情主站附带的网站: 程序的\"帮助\"菜单从这里打开公司网站, \"在线帮助\"和\"交易程序在线帮助\".</p>"},
    {"/help/index.htm", "Lirano 在线帮助",
     "<h3>连接主站</h3><p>登录对话框中输入用户名和密码后连接; 演示主站接受任何用户名和密码.</p>"
     "<h3>报价与图表</h3><p>直接键入合约代码或拼音简称, 回车打开其页面. 在报价页上键入的合约则替换所选的一行 "
     "(在列表末尾的空行上添在最后), 主站确认后显示, 右键菜单的\"板块保存\"保存改过的列表. 报价页上不键入代码直接回车, "
     "打开所选合约的图表; F5 在分时走势与K线之间切换, F8 轮换K线周期.</p>"
     "<h3>菜单</h3><p>\"系统\"菜单连接或断开主站, 下载盘后数据; \"设置\"菜单设置颜色, 列表和板块; "
     "\"屏幕\"菜单保存和读取屏幕文件.</p>"},
    {"/help/trade.htm", "交易程序在线帮助",
     "<h3>交易登录</h3><p>工具栏的交易按钮打开交易登录: 选择经纪平台, 输入交易帐号和交易密码. "
     "演示的模拟期货CTP接受帐号 10001, 10002 和 10003, Lirano网关接受帐号 88001, 密码都是 123456.</p>"
     "<h3>结算单</h3><p>每个交易日第一次登录时先确认结算单, 然后才能下单.</p>"
     "<h3>查询</h3><p>交易窗口的选项卡列出资金, 持仓, 委托和成交.</p>"},
};

}  // namespace

void CHttpFileServer::ServeDemoPages() {
    for (const DemoPage& page : kDemoPages) {
        std::string html = std::string("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">"
                                       "<title>") + page.title + "</title></head><body><h2>" + page.title + "</h2>" +
                           page.body + "</body></html>";
        Serve(page.path, Answer {200, std::vector<BYTE>(html.begin(), html.end()), -1, "text/html; charset=gbk"});
    }
}

// Both paths carry the same bytes, so one signature does for both; it is offered under each path
// with ".sig" added.
void CHttpFileServer::ServeDemoUpdates() {
    const std::vector<BYTE> updater = DemoUpdater();
    const std::vector<BYTE> signature = SignWithDemoKey(updater);
    for (const char* path : {"/update/KOVA.exe", "/update/KOVA_delta.exe"}) {
        Serve(path, Answer {200, updater, -1});
        Serve(std::string(path) + ".sig", Answer {200, signature, -1});
    }
}

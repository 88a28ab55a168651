// A station and a reader that share no code with the program: plain POSIX sockets and their own
// reading of the frames and of the two initial-data replies, so that the start bench can set the
// client against ends that are not its own path at all.
//   bench_independent_peer record PORT FILE  the station on PORT's two initial-data replies into FILE
//   bench_independent_peer station FILE      a station of the instruments in FILE ("port N" on stdout)
//   bench_independent_peer read PORT         for each line on its input, one exchange: log in, ask
//                                            for both replies, read them; writes the seconds from the
//                                            requests to the last frame
// The station builds each reply when it is asked, from its instrument records, field by field,
// as a station writes its tables into a reply. Both keep their buffers from one exchange to the
// next, as a station and a client that run for the day do.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kMark = 0xFD, kAlive = 0xFB;
constexpr uint16_t kStockRequest = 0x101, kStockSinceRequest = 0x111, kStockReply = 0x102, kFuturesReply = 0x8101;

bool SendAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t r = ::send(fd, p, n, MSG_NOSIGNAL);
        if (r <= 0) return false;
        p += r;
        n -= (size_t)r;
    }
    return true;
}

bool SendFrame(int fd, const Bytes& payload) {
    const uint32_t n = (uint32_t)payload.size();
    const uint16_t complement = (uint16_t)~n;
    Bytes frame { kMark, (uint8_t)complement, (uint8_t)(complement >> 8) };
    for (int i = 0; i < 4; ++i) frame.push_back((uint8_t)(n >> (8 * i)));
    frame.insert(frame.end(), payload.begin(), payload.end());
    return SendAll(fd, frame.data(), frame.size());
}

uint16_t U16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// Frames off a blocking socket, 64 KiB a recv() call; a frame a read cuts is gathered.
class FrameReader {
public:
    explicit FrameReader(int fd) : m_fd(fd), m_Buffer(64 << 10) {}
    // The next frame's payload; false at the end of the stream or on bytes that are no frame.
    bool Next(Bytes& payload) {
        for (;;) {
            while (m_nStart < m_nEnd && m_Buffer[m_nStart] == kAlive) ++m_nStart;
            if (m_nEnd - m_nStart >= 7) break;
            if (!Fill()) return false;
        }
        const uint8_t* h = m_Buffer.data() + m_nStart;
        const uint32_t n = U32(h + 3);
        if (h[0] != kMark || (uint16_t)~U16(h + 1) != (uint16_t)n || n > (64u << 20)) return false;
        m_nStart += 7;
        payload.resize(n);
        size_t got = std::min<size_t>(n, m_nEnd - m_nStart);
        std::memcpy(payload.data(), m_Buffer.data() + m_nStart, got);
        m_nStart += got;
        while (got < n) {
            const ssize_t r = ::recv(m_fd, payload.data() + got, std::min<size_t>(n - got, m_Buffer.size()), 0);
            if (r <= 0) return false;
            got += (size_t)r;
        }
        return true;
    }

private:
    bool Fill() {
        std::memmove(m_Buffer.data(), m_Buffer.data() + m_nStart, m_nEnd - m_nStart);
        m_nEnd -= m_nStart;
        m_nStart = 0;
        const ssize_t r = ::recv(m_fd, m_Buffer.data() + m_nEnd, m_Buffer.size() - m_nEnd, 0);
        if (r <= 0) return false;
        m_nEnd += (size_t)r;
        return true;
    }

    int m_fd;
    Bytes m_Buffer;
    size_t m_nStart { 0 }, m_nEnd { 0 };
};

// A request of the initial data: the 10-byte header, a zero byte, the stamp (0: all), two zeros.
Bytes InitRequest(uint16_t type) {
    Bytes request(19, 0);
    request[0] = (uint8_t)type;
    request[1] = (uint8_t)(type >> 8);
    return request;
}

int Connect(unsigned port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_port = htons((uint16_t)port);
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, (sockaddr*)&sa, sizeof sa) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// Logs in, asks for both replies and reads until both are in: their payloads, and the seconds
// from the requests' send to the last frame.
bool Exchange(unsigned port, Bytes& stocks, Bytes& futures, double& seconds) {
    const int fd = Connect(port);
    if (fd < 0) return false;
    FrameReader reader(fd);
    static Bytes payload;
    const Bytes login { 11, 1, 0, 'u', 1, 0, 'p', 0xCE, 1, 0, 0 };
    bool ok = SendFrame(fd, login) && reader.Next(payload) && !payload.empty() && payload[0] == 0;
    const auto sent = std::chrono::steady_clock::now();
    ok = ok && SendFrame(fd, InitRequest(kStockRequest)) && SendFrame(fd, InitRequest(kFuturesReply));
    bool haveStocks = false, haveFutures = false;
    while (ok && !(haveStocks && haveFutures)) {
        ok = reader.Next(payload);
        const uint16_t type = payload.size() >= 2 ? U16(payload.data()) : 0;
        if (type == kStockReply) {
            stocks.swap(payload);
            haveStocks = true;
        } else if (type == kFuturesReply) {
            futures.swap(payload);
            haveFutures = true;
        }
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    ::close(fd);
    return ok;
}

// ---- The station's tables and how it writes them ----------------------------------------------

struct Stock {
    uint8_t market;
    char code[6], name[8];
    int16_t volumeUnit;
    int32_t refPrice;
    int16_t id;
    char pinyin[4];
    int32_t avgDailyVolume;
};
constexpr size_t kStockBytes = 31;

struct Contract {
    uint8_t market;
    char code[6];
    uint8_t marketIndex;
    char instrumentId[24];
    uint8_t type;
    int16_t tableIndex;
    uint8_t kind, decimals;
    int32_t refPrice, openInterest;
    char pinyin[4];
};
constexpr size_t kContractBytes = 49;

class Reader {
public:
    explicit Reader(const uint8_t* p) : m_p(p) {}
    template <class T>
    void Take(T& v) {
        std::memcpy(&v, m_p, sizeof v);
        m_p += sizeof v;
    }

private:
    const uint8_t* m_p;
};

class Writer {
public:
    explicit Writer(uint8_t* p) : m_p(p) {}
    template <class T>
    void Put(const T& v) {
        std::memcpy(m_p, &v, sizeof v);
        m_p += sizeof v;
    }

private:
    uint8_t* m_p;
};

// A reply as the station holds it: its head, its instrument records and the rest as it came.
template <class Record>
struct Table {
    Bytes head, tail;
    std::vector<Record> records;
};

void ReadRecord(Reader& in, Stock& s) {
    in.Take(s.market), in.Take(s.code), in.Take(s.name), in.Take(s.volumeUnit), in.Take(s.refPrice);
    in.Take(s.id), in.Take(s.pinyin), in.Take(s.avgDailyVolume);
}
void WriteRecord(Writer& out, const Stock& s) {
    out.Put(s.market), out.Put(s.code), out.Put(s.name), out.Put(s.volumeUnit), out.Put(s.refPrice);
    out.Put(s.id), out.Put(s.pinyin), out.Put(s.avgDailyVolume);
}
void ReadRecord(Reader& in, Contract& c) {
    in.Take(c.market), in.Take(c.code), in.Take(c.marketIndex), in.Take(c.instrumentId), in.Take(c.type);
    in.Take(c.tableIndex), in.Take(c.kind), in.Take(c.decimals), in.Take(c.refPrice), in.Take(c.openInterest);
    in.Take(c.pinyin);
}
void WriteRecord(Writer& out, const Contract& c) {
    out.Put(c.market), out.Put(c.code), out.Put(c.marketIndex), out.Put(c.instrumentId), out.Put(c.type);
    out.Put(c.tableIndex), out.Put(c.kind), out.Put(c.decimals), out.Put(c.refPrice), out.Put(c.openInterest);
    out.Put(c.pinyin);
}

template <class Record>
bool Split(const Bytes& reply, size_t headBytes, size_t count, size_t recordBytes, Table<Record>& table) {
    if (reply.size() < headBytes + count * recordBytes) return false;
    table.head.assign(reply.begin(), reply.begin() + (long)headBytes);
    Reader in(reply.data() + headBytes);
    table.records.resize(count);
    for (Record& r : table.records) ReadRecord(in, r);
    table.tail.assign(reply.begin() + (long)(headBytes + count * recordBytes), reply.end());
    return true;
}

// The stock reply: 274 bytes of head (the markets' blocks hold the stock counts), the stocks,
// then the per-id figures. The futures reply: 22 bytes of head with the count at 14.
bool SplitStocks(const Bytes& reply, Table<Stock>& table) {
    if (reply.size() < 274) return false;
    size_t count = 0;
    for (size_t block : { 14u, 138u })
        for (size_t slot : { 53u, 54u }) count += U16(reply.data() + block + 2 * slot);
    return Split(reply, 274, count, kStockBytes, table);
}
bool SplitFutures(const Bytes& reply, Table<Contract>& table) {
    if (reply.size() < 22) return false;
    const int16_t count = (int16_t)U16(reply.data() + 14);
    return count >= 0 && Split(reply, 22, (size_t)count, kContractBytes, table);
}

// A reply built for a request into the frame it goes in: the frame's header, the reply's head
// with the request's requester and sequence, the records written one field after another, the
// rest. The frame's bytes are the connection's own from one reply to the next, as a station
// keeps its buffers.
template <class Record, size_t kRecordBytes>
const Bytes& BuildFrame(const Table<Record>& table, const Bytes& request, Bytes& frame) {
    const size_t head = table.head.size(), records = table.records.size() * kRecordBytes;
    const uint32_t n = (uint32_t)(head + records + table.tail.size());
    frame.resize(7 + (size_t)n);
    uint8_t* p = frame.data();
    const uint16_t complement = (uint16_t)~n;
    p[0] = kMark;
    p[1] = (uint8_t)complement;
    p[2] = (uint8_t)(complement >> 8);
    std::memcpy(p + 3, &n, 4);
    p += 7;
    std::memcpy(p, table.head.data(), head);
    if (request.size() >= 10) std::memcpy(p + 4, request.data() + 4, 6);
    Writer writer(p + head);
    for (const Record& r : table.records) WriteRecord(writer, r);
    std::memcpy(p + head + records, table.tail.data(), table.tail.size());
    return frame;
}

bool ReadFile(const char* path, Bytes& stocks, Bytes& futures) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    bool ok = true;
    for (Bytes* b : { &stocks, &futures }) {
        uint32_t n = 0;
        ok = ok && std::fread(&n, 4, 1, f) == 1;
        if (ok) b->resize(n);
        ok = ok && (n == 0 || std::fread(b->data(), n, 1, f) == 1);
    }
    std::fclose(f);
    return ok;
}

bool WriteFile(const char* path, const Bytes& stocks, const Bytes& futures) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = true;
    for (const Bytes* b : { &stocks, &futures }) {
        const uint32_t n = (uint32_t)b->size();
        ok = ok && std::fwrite(&n, 4, 1, f) == 1 && (n == 0 || std::fwrite(b->data(), n, 1, f) == 1);
    }
    return std::fclose(f) == 0 && ok;
}

// The frames' bytes, kept for the next connection.
std::mutex g_FramesLock;
std::vector<Bytes> g_Frames;

void Serve(int fd, const Table<Stock>& stocks, const Table<Contract>& futures) {
    FrameReader reader(fd);
    Bytes request;
    // Any login is accepted.
    const Bytes accept { 0, 0, 0, 1, 0, 0xCE, 1, 0, 0, 0xCE, 1, 0, 0 };
    bool ok = reader.Next(request) && SendFrame(fd, accept);
    Bytes frame;
    {
        std::lock_guard<std::mutex> guard(g_FramesLock);
        if (!g_Frames.empty()) {
            frame.swap(g_Frames.back());
            g_Frames.pop_back();
        }
    }
    while (ok && reader.Next(request)) {
        const uint16_t type = request.size() >= 2 ? U16(request.data()) : 0;
        const Bytes* reply = nullptr;
        if (type == kStockRequest || type == kStockSinceRequest) reply = &BuildFrame<Stock, kStockBytes>(stocks, request, frame);
        else if (type == kFuturesReply) reply = &BuildFrame<Contract, kContractBytes>(futures, request, frame);
        if (reply) ok = SendAll(fd, reply->data(), reply->size());
    }
    ::close(fd);
    std::lock_guard<std::mutex> guard(g_FramesLock);
    g_Frames.push_back(std::move(frame));
}

int RunStation(const char* path) {
    Bytes stockReply, futuresReply;
    Table<Stock> stocks;
    Table<Contract> futures;
    if (!ReadFile(path, stockReply, futuresReply) || !SplitStocks(stockReply, stocks) || !SplitFutures(futuresReply, futures)) {
        std::fprintf(stderr, "bench_independent_peer: %s holds no initial data\n", path);
        return 1;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof sa;
    if (listener < 0 || ::bind(listener, (sockaddr*)&sa, sizeof sa) != 0 || ::listen(listener, 8) != 0 ||
        ::getsockname(listener, (sockaddr*)&sa, &length) != 0)
        return 1;
    std::printf("port %u\n", (unsigned)ntohs(sa.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) return 1;
        std::thread([fd, &stocks, &futures] { Serve(fd, stocks, futures); }).detach();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "station" && argc == 3) return RunStation(argv[2]);
    Bytes stocks, futures;
    double seconds = 0;
    if (mode == "record" && argc == 4) {
        const bool ok = Exchange((unsigned)std::strtoul(argv[2], nullptr, 10), stocks, futures, seconds);
        return ok && WriteFile(argv[3], stocks, futures) ? 0 : 1;
    }
    if (mode == "read" && argc == 3) {
        char line[64];
        while (std::fgets(line, sizeof line, stdin)) {
            if (!Exchange((unsigned)std::strtoul(argv[2], nullptr, 10), stocks, futures, seconds)) return 1;
            std::printf("%.6f\n", seconds);
            std::fflush(stdout);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: bench_independent_peer record PORT FILE | station FILE | read PORT\n");
    return 2;
}

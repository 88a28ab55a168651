#pragma once
// A reader of a day's book files that knows only their format: each flag byte may hold the bits
// its field defines, each coded byte one of its values, each reserved byte zero. What another
// program reading the files would trip over is listed, file, record and offset; "" when nothing.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"

namespace tradefile {

enum RuleKind { BITS, VALUES, ZERO };
struct Rule {
    size_t offset;
    RuleKind kind;
    std::vector<unsigned> allowed;  // BITS: the mask; VALUES: the values
};

// The bytes of an order that the format gives meanings bit by bit or value by value.
inline std::vector<Rule> OrderRules(size_t at, bool bParked) {
    return {
        { at + 46, BITS, { 0x0F } },    // sell, close, hedge, close today
        { at + 101, VALUES, { 0, 'h' } },
        { at + 106, BITS, { 0x3F } },   // stop flags
        { at + 155, BITS, { 0x13 } },   // origin: conditional, made a conditional, arbitrage leg
        { at + 156, VALUES, { 0, 1 } },
        { at + 162, BITS, { 0x07 } },   // fund state
        { at + 183, BITS, { 0x91 } },   // one-key, resend the rest, reference right-aligned
        bParked ? Rule { at + 184, VALUES, { 0, 1 } } : Rule { at + 184, BITS, { 0x13 } },  // progress, or the check box
        { at + 199, BITS, { 0x0F } },   // FAK, FOK, TAS, good for the section
    };
}

struct FileRules {
    const char* suffix;
    size_t size;
    std::vector<Rule> rules;
};

inline std::vector<FileRules> DayFileRules() {
    std::vector<Rule> conditional = OrderRules(0, false);
    for (const Rule& r : std::vector<Rule> {
             { 200, BITS, { 0xDF } }, { 201, VALUES, { 0, 1, 2 } }, { 215, ZERO, {} }, { 216, ZERO, {} }, { 217, ZERO, {} },
             { 218, ZERO, {} }, { 219, BITS, { 0x40 } }, { 228, VALUES, { 0, 1, 2, 4 } }, { 233, ZERO, {} }, { 234, ZERO, {} },
             { 235, ZERO, {} }, { 236, ZERO, {} } })
        conditional.push_back(r);
    std::vector<Rule> arbitrage = { { 164, BITS, { 0x2F } }, { 165, BITS, { 0xDF } }, { 166, VALUES, { 0, 1 } },
                                    { 167, VALUES, { 0, 1, 2, 3, 4 } }, { 173, ZERO, {} }, { 279, VALUES, { 0, 1, 2, 4 } },
                                    { 280, BITS, { 0xC0 } }, { 281, BITS, { 0xC0 } } };
    for (size_t i = 0; i < 4; ++i) arbitrage.push_back({ 294 + i, ZERO, {} });
    for (size_t leg : { 4u, 84u })
        for (size_t i = 0; i < 8; ++i) arbitrage.push_back({ leg + 72 + i, ZERO, {} });
    std::vector<Rule> exercise = { { 53, BITS, { 0x4E } }, { 54, ZERO, {} }, { 75, ZERO, {} }, { 89, BITS, { 0x80 } } };
    for (size_t i = 0; i < 4; ++i) exercise.push_back({ 49 + i, ZERO, {} });
    return {
        { "Wt", 200, OrderRules(0, false) },
        { "Ymd", 200, OrderRules(0, true) },
        { "Cf", 237, conditional },
        { "Taoli", 298, arbitrage },
        { "Cj", 84, { { 46, BITS, { 0x0F } }, { 79, VALUES, { 0, 1 } } } },
        { "Cc", 291, { { 118, VALUES, { 0, 4, 0x10, 0x20 } } } },
        { "Exec", 90, exercise },
    };
}

// What the day's files in the trade folder hold that their format does not define.
inline std::string UndefinedBits(const std::filesystem::path& tradeFolder, int32_t day) {
    std::string found;
    for (const FileRules& f : DayFileRules()) {
        const std::filesystem::path path = tradeFolder / (std::to_string(day) + f.suffix);
        if (!std::filesystem::exists(path)) continue;
        const std::string bytes = TempDir::Read(path.string());
        for (size_t at = 0; at + f.size <= bytes.size(); at += f.size) {
            for (const Rule& r : f.rules) {
                const unsigned b = (unsigned char)bytes[at + r.offset];
                bool ok = true;
                if (r.kind == BITS) ok = (b & ~r.allowed[0]) == 0;
                else if (r.kind == ZERO) ok = b == 0;
                else ok = std::find(r.allowed.begin(), r.allowed.end(), b) != r.allowed.end();
                if (f.suffix == std::string("Wt") && r.offset == 46 && (b & 0x0A) == 0x0A) ok = false;  // close and close today
                if (!ok)
                    found += " " + std::to_string(day) + f.suffix + " record " + std::to_string(at / f.size) + " byte " +
                             std::to_string(r.offset) + " = " + std::to_string(b);
            }
        }
    }
    return found;
}

}  // namespace tradefile

#pragma once
// Packing sparse rows into one comb vector: row r's entry in column c lands at base[r] + c,
// and a check field (the owner) tells whose entry a slot holds.
#include <algorithm>
#include <numeric>
#include <vector>

namespace tablegen {

// Bases for rows given their columns (sorted or not); `owner` receives the row of every slot
// (-1 free). Rows without columns get base 0. With `nonZeroBase` a row with columns never gets
// base 0 (the lexer reads base 0 with default 0 as "no transitions").
inline std::vector<int> PackRows(const std::vector<std::vector<int>>& columns, std::vector<int>& owner,
                                 bool nonZeroBase) {
    std::vector<int> bases(columns.size(), 0);
    std::vector<int> order(columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return columns[a].size() > columns[b].size(); });
    owner.clear();
    for (int r : order) {
        const std::vector<int>& cols = columns[r];
        if (cols.empty()) continue;
        int lowest = *std::min_element(cols.begin(), cols.end());
        for (int base = -lowest;; ++base) {
            if (nonZeroBase && base == 0) continue;
            bool free = true;
            for (int c : cols) {
                size_t at = (size_t)(base + c);
                if (at < owner.size() && owner[at] != -1) {
                    free = false;
                    break;
                }
            }
            if (!free) continue;
            for (int c : cols) {
                size_t at = (size_t)(base + c);
                if (at >= owner.size()) owner.resize(at + 1, -1);
                owner[at] = r;
            }
            bases[r] = base;
            break;
        }
    }
    return bases;
}

}  // namespace tablegen

#pragma once
// The rows of the code lookup list, in list order, with an index by key: a refresh of the
// initial data rewrites thousands of rows one by one, and a scan for each would make it
// quadratic.
#include <unordered_map>
#include <vector>

#include "app/InitData.h"

class CLookupRowList {
public:
    using const_iterator = std::vector<LookupRow>::const_iterator;
    const_iterator begin() const { return m_Rows.begin(); }
    const_iterator end() const { return m_Rows.end(); }
    size_t size() const { return m_Rows.size(); }
    bool empty() const { return m_Rows.empty(); }
    const LookupRow& operator[](size_t i) const { return m_Rows[i]; }

    // Removes the rows with low <= key < high; their count.
    int DeleteRange(UINT low, UINT high);
    void Append(std::vector<LookupRow>&& rows);
    // The first row with the key, or null.
    LookupRow* Find(UINT key);
    // Replaces the first row with the row's key; false when there is none.
    bool Rewrite(const LookupRow& row);

private:
    void Reindex();

    std::vector<LookupRow> m_Rows;
    std::unordered_map<UINT, size_t> m_Index;  // key -> first row with it
    bool m_bIndexed { true };
};

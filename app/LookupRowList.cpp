#include "app/LookupRowList.h"

#include <algorithm>
#include <utility>

int CLookupRowList::DeleteRange(UINT low, UINT high) {
    auto it = std::remove_if(m_Rows.begin(), m_Rows.end(), [&](const LookupRow& r) { return r.key >= low && r.key < high; });
    int n = (int)(m_Rows.end() - it);
    if (n == 0) return 0;
    m_Rows.erase(it, m_Rows.end());
    m_bIndexed = false;  // rows behind the gap moved
    return n;
}

void CLookupRowList::Append(std::vector<LookupRow>&& rows) {
    if (m_Rows.empty()) {
        m_Rows = std::move(rows);
        m_bIndexed = false;
        return;
    }
    m_Rows.reserve(m_Rows.size() + rows.size());
    for (LookupRow& r : rows) {
        if (m_bIndexed) m_Index.emplace(r.key, m_Rows.size());  // an earlier row keeps the key
        m_Rows.push_back(std::move(r));
    }
}

LookupRow* CLookupRowList::Find(UINT key) {
    if (!m_bIndexed) Reindex();
    auto it = m_Index.find(key);
    return it == m_Index.end() ? nullptr : &m_Rows[it->second];
}

bool CLookupRowList::Rewrite(const LookupRow& row) {
    LookupRow* p = Find(row.key);
    if (!p) return false;
    *p = row;
    return true;
}

void CLookupRowList::Reindex() {
    m_Index.clear();
    m_Index.reserve(m_Rows.size());
    for (size_t i = 0; i < m_Rows.size(); ++i) m_Index.emplace(m_Rows[i].key, i);
    m_bIndexed = true;
}

#pragma once
// Selects a GDI object into a DC for the life of the scope.
#include "platform/gdi/DC.h"

template <class T>
class CSelected {
public:
    CSelected(CDC* pDC, T* pObj) : m_pDC(pDC), m_pOld(pObj ? pDC->SelectObject(pObj) : nullptr) {}
    ~CSelected() {
        if (m_pOld) m_pDC->SelectObject(m_pOld);
    }
    CSelected(const CSelected&) = delete;
    CSelected& operator=(const CSelected&) = delete;

private:
    CDC* m_pDC;
    T* m_pOld;
};

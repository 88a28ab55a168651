#pragma once
// The book's background threads held for one test to work only while a thread waits for them:
// a book started again beside them reads the trade folder as a kill at that point leaves it,
// never while the first one's threads still change it.
#include "trading/book/BookThreads.h"

class CSteppedBookThreads {
public:
    CSteppedBookThreads() : m_bStepped(StepBookThreads(true)) {}
    ~CSteppedBookThreads() { StepBookThreads(false); }
    CSteppedBookThreads(const CSteppedBookThreads&) = delete;
    CSteppedBookThreads& operator=(const CSteppedBookThreads&) = delete;
    // False in a build without the test hooks, whose tests that need it skip.
    bool Stepped() const { return m_bStepped; }

private:
    bool m_bStepped;
};

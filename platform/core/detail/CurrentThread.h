#pragma once
// The calling thread as the window and socket calls ask for it, at every message and receive:
// Qt's own lookup goes through its thread data at every call, so each thread keeps its answers.
class QThread;

namespace platform::detail {

// A thread's QThread stays the same while the thread runs: looked up once, then kept.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit QThread* t_currentQThread;
QThread* LookUpQThread();
inline QThread* CurrentQThread() { return t_currentQThread ? t_currentQThread : LookUpQThread(); }

// Whether this is the application's GUI thread. The application lives for the process on the
// thread that made it, so the answer is kept once there is one: 1 yes, 0 no, -1 not yet asked.
[[gnu::tls_model("initial-exec")]] extern thread_local constinit signed char t_onGuiThread;
bool AskGuiThread();  // false, and nothing kept, while there is no application
inline bool OnGuiThread() { return t_onGuiThread > 0 || (t_onGuiThread < 0 && AskGuiThread()); }

}  // namespace platform::detail

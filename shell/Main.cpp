// Lirano: the market-data and trading client.
#include "platform/core/HeapReserve.h"
#include "shell/ClientApp.h"

CClientApp theApp;

int main(int argc, char** argv) {
    // Before the display connection's reader thread, which would take an arena of its own.
    platform::ShareOneHeap();
    return AfxWinMain(argc, argv);
}

// Lirano: the market-data and trading client.
#include "shell/ClientApp.h"

CClientApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }

// Review program: the framework's frame, splitter, views, bars and menu as a real window (for a
// look under a display, e.g. scripts/screenshot-fwdemo).
#include "tools/fwdemo/Demo.h"

fwdemo::CDemoApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }

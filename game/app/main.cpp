// veltranix: the game's executable. Everything lives in the game library; this only hands the
// command line to the run driver (see `veltranix --help`).
#include "app/RunDriver.h"

int main(int argc, char** argv) { return Kiv::Run::runMain(argc, argv); }

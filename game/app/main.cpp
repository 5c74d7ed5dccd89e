// veltranix: the game's executable. Everything lives in the game library; this only installs
// the desktop host (sharing goes to the share sheet or the clipboard) and hands the command line to
// the run driver (see `veltranix --help`).
#include "app/RunDriver.h"

#include "platform/Clipboard.h"
#include "platform/KivHostDesktop.h"

#include <memory>
#include <string>

int main(int argc, char** argv) {
    KivHost::set(std::make_unique<KivHostDesktop>(
        [](const std::string& text) { return orb::shareText(text); }));
    return Kiv::Run::runMain(argc, argv);
}

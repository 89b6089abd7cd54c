// vantorhost: the stand-in host program. Its name carries "VANTOR", as the suite's host does, so
// that the module knows it runs inside a host.
#include "host/HostProgram.h"
#include "platform/core/Exceptions.h"

#include <iostream>

int main(int argc, char** argv) {
    const auto options = kovi::host::ParseHostCommandLine(argc, argv, std::cerr);
    if (!options)
        return 2;
    try {
        return kovi::host::RunHost(*options, std::cout);
    } catch (const platform::Exception& e) {
        std::cerr << "vantorhost: " << e.Message << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "vantorhost: " << e.what() << "\n";
        return 1;
    }
}

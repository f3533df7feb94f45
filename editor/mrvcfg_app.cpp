#include "editor/mrvcfg_app.h"

#include <cstdio>

#include "platform/multitasker.h"

namespace mrv {

int RunMrvcfg(int argc, char** argv) {
    (void)argc;
    (void)argv;
    DetectMultitasker();
    // The menus come with the editor's own work; until then the program
    // says what it is and ends.
    std::printf("MRVCFG 0.1.0 - configuration editor for MORVANTE (menus not built yet)\n");
    return 0;
}

}  // namespace mrv

#pragma once

namespace mrv {

// The checker program: command line in, exit code out.
int RunMorvante(int argc, char** argv);

}  // namespace mrv

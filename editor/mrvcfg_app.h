#pragma once

namespace mrv {

// The configuration editor program: command line in, exit code out.
int RunMrvcfg(int argc, char** argv);

}  // namespace mrv

/*
 * Program entry: passes the command line to RunMrvcfg and returns its result.
 */
#include "editor/mrvcfg_app.h"

int main(int argc, char** argv) { return mrv::RunMrvcfg(argc, argv); }

/*
 * Hands the command line to RunMorvante and returns its exit code.
 */
#include "checker/drivers/morvante_app.h"

int main(int argc, char** argv) { return mrv::RunMorvante(argc, argv); }

// A child for the program-runner tests: prints its working directory and
// arguments, one per line, and does what its options ask:
//   --cat        copy standard input to standard output
//   --exit N     end with exit code N
//   --sleep N    sleep N seconds first
//   --signal N   end by signal N
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    char cwd[4096];
    std::printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    int exit_code = 0;
    for (int i = 1; i < argc; ++i) {
        std::printf("arg=%s\n", argv[i]);
        const std::string a = argv[i];
        if (a == "--cat") {
            int c;
            while ((c = std::getchar()) != EOF) std::putchar(c);
        } else if (a == "--exit" && i + 1 < argc) {
            exit_code = std::atoi(argv[i + 1]);
        } else if (a == "--sleep" && i + 1 < argc) {
            std::fflush(stdout);
            sleep(static_cast<unsigned>(std::atoi(argv[i + 1])));
        } else if (a == "--signal" && i + 1 < argc) {
            std::fflush(stdout);
            std::raise(std::atoi(argv[i + 1]));
        }
    }
    std::fprintf(stderr, "stderr line\n");
    return exit_code;
}

// Prints the CRC-32 of a DOS file, as the unwanted-CRC list writes it.
#include <cstdio>

#include "common/files/file_crc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mrv_crc_file DOS-PATH\n");
        return 2;
    }
    auto crc = mrv::FileCrc(argv[1]);
    if (!crc) {
        std::fprintf(stderr, "%s: DOS error %u\n", argv[1], mrv::code_of(crc.error()));
        return 1;
    }
    std::printf("%08X\n", *crc);
    return 0;
}

// Writes the GB/BIG5 code table file "Language" that the installation ships.
//   codetable <output file>
#include "platform/core/Exceptions.h"
#include "platform/text/GbBig5CodeTable.h"

#include <cstdio>
#include <exception>
#include <fstream>

// Exit status is 2 for a wrong argument count, 1 for a file error or exception, and 0 only after
// the closed stream checks good.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }
    try {
        // Binary mode keeps Windows from expanding 0x0A bytes in the table to CR LF.
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "codetable: cannot create %s\n", argv[1]);
            return 1;
        }
        platform::WriteCodeTableFile(out);
        // Closing flushes buffered bytes, so a late write failure still reaches the check below.
        out.close();
        if (!out) {
            std::fprintf(stderr, "codetable: cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "codetable: %s\n", e.what());
        return 1;
    }
    return 0;
}

// orvane-scanhelper: the only process of the program that loads the scanner
// library. The program starts it with the descriptor of its socket as the
// last argument, and may kill it at any time.
#include "platform/scan/scanserver.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "orvane-scanhelper: started by Orvane for scanning only\n");
        return 2;
    }
    char* end = nullptr;
    const long fd = std::strtol(argv[argc - 1], &end, 10);
    if (*end != '\0' || fd < 3 || fd > 1023) {
        std::fprintf(stderr, "orvane-scanhelper: bad socket descriptor\n");
        return 2;
    }
    // Nothing of the program's but the socket stays open in the drivers'
    // process; a write to a program that has gone fails instead of killing.
    close_range(3, static_cast<unsigned>(fd) - 1, 0);
    close_range(static_cast<unsigned>(fd) + 1, ~0U, 0);
    std::signal(SIGPIPE, SIG_IGN);
    // The helper's process group is its own, never the terminal's foreground:
    // a driver's message to the terminal must not stop it.
    std::signal(SIGTTOU, SIG_IGN);
    CScanServer(static_cast<int>(fd)).Run();
}

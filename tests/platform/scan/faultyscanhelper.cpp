// A stand-in scanner helper for the tests: it starts the real helper and
// relays every message both ways, then fails as the fault argument says:
//   hang-on-cancel  at the first cancel it stops answering for good
//   crash-mid-page  after the first block of page data it dies
// Arguments: the real helper, the fault, the socket's descriptor.
#include "platform/scan/scanhelperprocess.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {
std::atomic<bool> s_hung{false};

[[noreturn]] void HangForGood()
{
    for (;;)
        pause();
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    signal(SIGPIPE, SIG_IGN);
    const std::string fault = argv[2];
    CScanChannel program(std::atoi(argv[3]));
    CScanHelperProcess::SetCommand({argv[1]});
    CScanHelperProcess helper;
    std::string error;
    if (!helper.Start(error))
        return 1;

    std::thread([&] {
        for (;;) {
            CScanMessage m;
            if (helper.Receive(m, std::chrono::hours(1)) != CScanChannel::Got)
                _exit(0);
            if (s_hung.load())
                HangForGood();
            program.Send(m);
            if (fault == "crash-mid-page" && m.Type() == ScanProtocol::Data)
                kill(getpid(), SIGKILL);
        }
    }).detach();

    for (;;) {
        CScanMessage m;
        if (program.Receive(m) != CScanChannel::Got)
            _exit(0);
        if (fault == "hang-on-cancel" && m.Type() == ScanProtocol::Cancel) {
            s_hung.store(true);
            HangForGood();
        }
        helper.Send(m);
    }
}

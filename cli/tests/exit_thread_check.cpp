// Preloaded into tessary-cli by a test: as the program's application object is about to end, it
// counts the HTTP worker threads still running (Qt names each "QNetworkAccessManager thread"; the
// system keeps its first 15 characters) and, if there are any, says so and ends the process with
// code 70. Such a thread that delivers an event while the application is torn down crashes the exit,
// but only when it happens to be at work then: counting them catches the fault on every run.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

int runningNetworkThreads()
{
    int running = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("QNetworkAccessM", 0) == 0)
            ++running;
    }
    return running;
}

} // namespace

// QCoreApplication's destructor for a whole object, as the program's main calls it.
extern "C" void _ZN16QCoreApplicationD1Ev(void* application)
{
    if (const int running = runningNetworkThreads()) {
        std::fprintf(stderr, "%d HTTP worker threads still running as the application ends\n", running);
        std::fflush(stderr);
        std::_Exit(70);
    }
    using Destructor = void (*)(void*);
    const auto destroy = reinterpret_cast<Destructor>(dlsym(RTLD_NEXT, "_ZN16QCoreApplicationD1Ev"));
    destroy(application);
}

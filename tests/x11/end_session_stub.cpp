// end_session_stub.cpp: the window layer's end of session as the backend's tests see it:
// one line on stderr and status 0, which a death test checks.
#include <platform/driver.h>

#include <cstdio>
#include <unistd.h>

namespace plat {
void EndSessionNow() {
    std::fputs("the session ended\n", stderr);
    std::fflush(stderr);
    _exit(0);
}
} // namespace plat

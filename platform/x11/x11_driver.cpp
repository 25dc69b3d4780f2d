// x11_driver.cpp: the X11 desktop backend. Not yet implemented: opening it always fails.
#include <platform/driver.h>

namespace plat {
namespace {
bool OpenX11() { return false; }
}  // namespace

const Driver kX11Driver = {"x11", OpenX11};
}  // namespace plat

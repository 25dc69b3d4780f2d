// headless_driver.cpp: the in-memory desktop. Placeholder until the headless backend lands.
#include <platform/driver.h>

namespace plat {
namespace {
bool OpenHeadless() { return true; }
}  // namespace

const Driver kHeadlessDriver = {"headless", OpenHeadless};
}  // namespace plat

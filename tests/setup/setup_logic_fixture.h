#pragma once

#include "tests/support/bus_fixture.h"

namespace setup_testing {

// An interface on the bus, opened by the library, as the setup tools find it.
using InterfaceTest = testing_support::OpenInterfaceTest;

}  // namespace setup_testing

#include "app/usage.h"

bool handle_info_option(int /*argc*/, char** /*argv*/) { return false; }

#include "MenuState.h"

// Empty until the title menu is built; the class is complete in its header.

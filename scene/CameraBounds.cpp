#include "scene/CameraBounds.h"

#include "scene/VistrelWaypoint.h"

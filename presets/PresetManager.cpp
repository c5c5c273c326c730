#include "PresetManager.h"

#pragma once
#include "widgets/Button.h"

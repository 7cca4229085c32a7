#pragma once
#include "widgets/Button.h"
#include "rules/Board.h"

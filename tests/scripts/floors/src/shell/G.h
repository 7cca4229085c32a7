#pragma once
#include "rules/Board.h"
#include "engine/Engine.h"
#include "data/Level.h"
#include "platform/Window.h"

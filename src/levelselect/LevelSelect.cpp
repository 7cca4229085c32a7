#include "levelselect/LevelSelect.h"

#include "engine/FP.h"
#include "levelselect/Menu.h"
#include "puzzle/Level.h"

using net::reruveruz::FP;

void LevelSelect::open(const std::shared_ptr<Level>& from) { FP::set_world(std::make_shared<Menu>(from)); }

/*
 * Casts across from World to GameScreen; a null or plain world gives null.
 */
#include "shell/GameScreen.h"

#include "engine/FP.h"
#include "engine/World.h"

GameScreen* GameScreen::current() { return of(net::reruveruz::FP::get_world().get()); }

GameScreen* GameScreen::of(net::reruveruz::World* world) { return dynamic_cast<GameScreen*>(world); }

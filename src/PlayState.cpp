#include "PlayState.h"

#include "flixel/util/FlxJson.h"

int PlayState::levelOn = 0;
std::string PlayState::mapFile;

PlayState::PlayState(int level) : FlxState() { levelOn = level; }

// The level itself is built by the play-state work in progress; until then the state is empty.
void PlayState::create() {}

void PlayState::update(double elapsed) { FlxState::update(elapsed); }

void PlayState::writeTrace(flixel::JsonWriter& out) const { out.field("levelOn", levelOn); }

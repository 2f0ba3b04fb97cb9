/*
 * Looks up the current player on each call and returns its folder as a string; with no player
 * running, Player::current() throws.
 */
#include "engine/Paths.h"

#include "engine/Player.h"

namespace engine {

std::string Paths::persistentDataPath() {
    return Player::current().folders().persistentData.string();
}
std::string Paths::temporaryCachePath() {
    return Player::current().folders().temporaryCache.string();
}
std::string Paths::readOnlyDataPath() {
    return Player::current().folders().readOnlyData.string();
}

}  // namespace engine

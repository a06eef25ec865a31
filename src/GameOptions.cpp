/*
 * Defines GameOptions::current at namespace scope, outside the class.
 */
#include "GameOptions.h"

GameOptions GameOptions::current;

#pragma once
// The player registry is declared where every layer can reach it.
#include "framework/contracts/Player.h"

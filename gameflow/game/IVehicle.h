#pragma once
// The vehicle contract is shared by every layer.
#include "framework/contracts/IVehicle.h"

#pragma once
// The city's pictures: facades with rows of windows, the street tile with its markings, the helipad.

#include <string>

#include "CityCommon.h"

namespace CityGen {

// Content-relative path of the facade picture with that many window bays across and floors up, drawn on
// first use. The picture is white where the wall is, so the material's colour gives the facade its colour.
std::string FacadeTexture(const std::string& outputRoot, int bays, int floors, uint64_t seed);
std::string StreetTexture(const std::string& outputRoot, const Layout& layout);
std::string HelipadTexture(const std::string& outputRoot);

}  // namespace CityGen

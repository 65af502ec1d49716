#pragma once
// The city's buildings with a function: the paid repair and healing stations and the garages that keep a
// vehicle, as fixed scene objects at their sites, shown while their cell is loaded.

#include <functional>

#include "CityCommon.h"

namespace CityGen {

using SitePointOf = std::function<Vec3(const Site&)>;

// Appends one root object per station and garage (and each garage's parked vehicle) to the scene.
void AddServiceBuildings(const Layout& layout, const SitePointOf& sitePoint, Json& objects);
// The named points of each garage: NAME.Parking, NAME.Approach and NAME.Outside.
void AddGaragePoints(const Layout& layout, const SitePointOf& sitePoint, Json& points);

}  // namespace CityGen

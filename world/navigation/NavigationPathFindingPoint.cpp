/*
 * Copies index, position and neighbour indexes from a record; the neighbour pointers stay unset
 * until the provider links them.
 */
#include "world/navigation/NavigationPathFindingPoint.h"

namespace Keltra::Pathfinding {

NavigationPathFindingPoint::NavigationPathFindingPoint(const Navigation::NavigationManager::sNavPoint& record)
    : index_(record.index),
      position_(record.position),
      connectedPointsIndexes_(record.connectedPointsIndexes) {}

}  // namespace Keltra::Pathfinding

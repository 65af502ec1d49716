/*
 * Registers ControlRotationRig by name, so the fixture's character JSON can create it.
 */
#include "tests/gameflow/player/CharacterFixture.h"

#include "engine/data/ComponentRegistry.h"

namespace PlayerTest {

TOLVARAN_COMPONENT(ControlRotationRig, "ControlRotationRig");

}  // namespace PlayerTest

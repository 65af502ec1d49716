#include "engine/input/Gyroscope.h"

#include "engine/math/Mathf.h"

namespace Engine {

void Gyroscope::Integrate(float seconds) {
    if (!enabled_ || seconds <= 0.0f) return;
    const float rate = rotationRate_.magnitude();
    if (rate <= 0.0f) return;
    // The rate is measured in the device's own frame, so the turn applies on the device side.
    attitude_ = (attitude_ * Quaternion::AngleAxis(rate * seconds * Mathf::Rad2Deg, rotationRate_ / rate))
                    .normalized();
}

}  // namespace Engine

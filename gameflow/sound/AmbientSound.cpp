/*
 * Passes the effect name and the object's position at that moment to SoundManager; later movement
 * is not followed.
 */
#include "gameflow/sound/AmbientSound.h"

#include "engine/data/ComponentRegistry.h"
#include "gameflow/sound/SoundManager.h"

namespace Keltra::Sound {

TOLVARAN_COMPONENT(AmbientSound, "AmbientSound");

void AmbientSound::OnEnable() {
    SoundManager::PlaySoundAtPosition(ambientName, transform()->position());
}

}  // namespace Keltra::Sound

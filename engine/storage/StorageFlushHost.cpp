#include "engine/storage/StorageFlushHost.h"

#include "engine/storage/Storage.h"

namespace Engine {

void StorageFlushHost::OnApplicationPause(bool paused) {
    if (paused) Storage::FlushAll();
}

void StorageFlushHost::OnApplicationQuit() {
    Storage::FlushAll();
}

// At shutdown, what objects destroyed before the host wrote while going is kept too.
void StorageFlushHost::OnDestroy() {
    Storage::FlushAll();
}

}  // namespace Engine

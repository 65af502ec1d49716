/*
 * Keeps the fixed table of quality levels and one process-wide index into it, which changes only
 * through a range check and so always names a row.
 */
#include "engine/render/QualitySettings.h"

#include "engine/core/Log.h"

namespace Engine {

namespace {
// A local static is set up on first use, so it does not depend on the order in which globals are
// initialised.
int& Level() {
    // Until the game picks one, draw at full quality.
    static int level = QualitySettings::count() - 1;
    return level;
}
}  // namespace

const std::vector<QualityLevel>& QualitySettings::levels() {
    // A row's position is its level index, so inserting or reordering rows changes what a given
    // index means.
    static const std::vector<QualityLevel> table = {
        {"Low", 0.5f, 0.25f, 0, 0.0f},
        {"Medium", 0.75f, 0.5f, 512, 40.0f},
        {"High", 1.0f, 0.75f, 1024, 60.0f},
        {"Ultra", 1.0f, 1.0f, 2048, 80.0f},
    };
    return table;
}

std::vector<std::string> QualitySettings::names() {
    std::vector<std::string> out;
    for (const QualityLevel& l : levels()) out.push_back(l.name);
    return out;
}

int QualitySettings::GetQualityLevel() {
    return Level();
}

void QualitySettings::SetQualityLevel(int index) {
    if (index < 0 || index >= count()) {
        EngineLog::Warning("Quality level " + std::to_string(index) + " does not exist; keeping " +
                           levels()[Level()].name);
        return;
    }
    Level() = index;
}

}  // namespace Engine

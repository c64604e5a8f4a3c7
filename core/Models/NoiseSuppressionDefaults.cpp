#include "Models/NoiseSuppressionDefaults.h"

#include "Utilities/UserDefaults.h"

namespace doziv {

void NoiseSuppressionDefaults::registerIn(UserDefaults& defaults) {
    defaults.registerDefaults({{std::string(key), false}});
}

}  // namespace doziv

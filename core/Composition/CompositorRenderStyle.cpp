#include "Composition/CompositorRenderStyle.h"

namespace doziv {

CompositorRenderStyle CompositorRenderStyle::blurredBackdropPreset() {
    CompositorRenderStyle style;
    style.blurredBackdrop = true;
    return style;
}

}  // namespace doziv

#include "Utilities/GuideDocumentBanner.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace doziv {

std::optional<GuideDocumentBanner::Kind> GuideDocumentBanner::resolve(const Inputs& in) {
    // A failure shows even while another run is under way.
    if (in.failureMessage) return Failure{*in.failureMessage};
    if (in.isGenerating && !in.isSummarizing) return std::nullopt;
    if (in.guideState == GuideState::draft) {
        if (in.stepCount >= 1 && !in.isSummarizing) {
            return UnwrittenDraft{in.isSignedIn, in.hasParkedSignInIntent, in.routesSignedOutToLocalRun};
        }
        return std::nullopt;
    }
    if (in.isSummarizing) return Summarizing{};
    if (!in.staleStepIDs.empty()) {
        const auto source =
            in.hasLocalProse && !in.staleTargetsCarryAIProse ? StaleSource::local : StaleSource::ai;
        return Stale{static_cast<int>(in.staleStepIDs.size()), in.isSignedIn, source,
                     in.hasParkedSignInIntent};
    }
    if (!in.hasLocalProse || in.generationModeIsLocal) return std::nullopt;
    if (in.isSignedIn) return LocalWritten{true, in.hasParkedSignInIntent};
    if (in.hasParkedSignInIntent) return LocalWritten{false, true};
    if (in.aiUpsellEnabled && in.aiUpsellCardHosted && !in.aiUpsellDismissed) {
        return AIUpsell{std::max(in.localStepCount, 1), in.exampleLocalStep};
    }
    return LocalWritten{false, false};
}

std::optional<GuideDocumentBanner::Example> GuideDocumentBanner::example(const std::vector<Step>& steps) {
    std::optional<Example> best;
    qsizetype bestLength = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        if (!step.writtenLocally || step.instruction.empty()) continue;
        const QString title = QString::fromStdString(step.title).trimmed();
        if (title.isEmpty()) continue;
        // Characters as the reader sees them: code points, not bytes.
        const qsizetype length = static_cast<qsizetype>(title.toUcs4().size());
        if (!best || length < bestLength) {
            best = Example{static_cast<int>(i) + 1, title.toStdString()};
            bestLength = length;
        }
    }
    return best;
}

}  // namespace doziv
